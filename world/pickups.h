// Pickups and boosts.
#pragma once

// At level set-up: clears the containers' boosts and places the first pickups.
void InitPickups();
