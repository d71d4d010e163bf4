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
// Lays a magnet of Owner (Grow 0) or lets the owner's newest magnet grow (Grow 1).
void AddMagnet(int16_t Owner, int16_t Floor, int16_t X, int16_t Y, int16_t Height, uint8_t Grow);
// Removes magnet Index (the later ones move down); nothing outside 0..MagnetCount-1.
void RemoveMagnet(int16_t Index);
