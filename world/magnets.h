// Magnets laid by heroes: once armed, a magnet drags every moving player within its reach toward its
// centre, its owner included, and its energy runs out with the pull it gives. Holding the magnet key
// after laying one lets it grow. Others see it while it arms and glows, unless their vision boost runs.
#pragma once

#include <cstdint>
#include <span>

// A magnet event as a client receives it: floor x 16 + owner, the packed position, the radius, the kind.
constexpr size_t MagnetEventSize = 6;
constexpr uint8_t MagnetLaid = 0, MagnetGrown = 1, MagnetRemoved = 2;
// Frames of the effects set: the magnet and its rings.
constexpr int MagnetFrame = 70, MagnetRingFrame = 49;

// Lays a magnet of Owner (Grow 0) or lets the owner's newest magnet grow (Grow 1).
void AddMagnet(int16_t Owner, int16_t Floor, int16_t X, int16_t Y, int16_t Height, uint8_t Grow);
// A magnet event on a network client; events too short or naming a player, floor or kind the game does
// not have are ignored, and so are new magnets beyond the client's bound.
void AddMagnetNet(std::span<const uint8_t> Event);
// Removes magnet Index (the later ones move down, and the players they hold follow them); nothing
// outside 0..MagnetCount-1.
void RemoveMagnet(int16_t Index);
// Pulse, arming and glow of every magnet. Once per tick.
void TickMagnets();
// The strongest magnet acting on a player: its index, strength (1 - distance / radius) and the unit
// vector from the magnet to the player.
bool FindMagnetPull(int32_t Player, int32_t &Index, float &Strength, float &DirX, float &DirY);
// Pulls the position a player is about to take towards the strongest magnet.
void ApplyMagnetPull(int16_t Player, float &NewX, float &NewY);
// The magnets of the current floor, as the view's player sees them.
void DrawMagnets(int16_t ViewPlayer);
void DrawMagnet(int16_t Index, int16_t ViewPlayer);
