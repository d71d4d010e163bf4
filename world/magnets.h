// Magnets laid by heroes.
#pragma once

#include <cstdint>

void TickMagnets();
// The strongest magnet acting on a player: its index, strength (1 - distance / radius) and the unit
// vector from the magnet to the player.
bool FindMagnetPull(int32_t Player, int32_t &Index, float &Strength, float &DirX, float &DirY);
// Pulls the position a player is about to take towards the strongest magnet.
void ApplyMagnetPull(int16_t Player, float &NewX, float &NewY);
// The magnets of the current floor, as the view's player sees them.
void DrawMagnets(int16_t ViewPlayer);
