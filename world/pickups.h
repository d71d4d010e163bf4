// Pickups and boosts.
#pragma once

// At level set-up: clears the containers' boosts and places the first pickups.
void InitPickups();
// Pickup fade-in and animation, and the boosts flying to the panel.
void TickPickups();
// On a host, respawns pickups over time.
void TickPickupRespawn();
// A player near a pickup on its floor takes it (once per movement).
void PickUpPickups();
