// The Stone Golem's stones and the swaying sprites of the forest.
//
// A throw is one record in Projectiles (world/map_objects.h): 21 stones that fly, fall, bounce off the
// ground, off map objects and off players, splash into water, drop into holes and crush small beasts.
// The host runs the hits; a client makes its own spray from the throw event, for the picture only.
#pragma once

#include <cstdint>
#include <span>

#include "world/play_object_types.h"

constexpr int StonesPerThrow = 21;
// A throw event as a client receives it: the floor, the packed launch point, the packed aim point.
constexpr size_t ProjectileEventSize = 7;
// Pictures of the effects set: the stone looks 8..11 and the shadow.
constexpr int StoneFrameBase = 8;
constexpr int StoneShadowFrame = 12;

// Moves every throw once per tick (the movement scales with FrameTicks).
void TickProjectiles();
// Only in the forest world.
void TickSwayAnims();
// One part of a sway record (from and to: x, y) advanced by FrameTicks: each time its timer runs past its
// period it takes a new pose, within 3 units when small, else 7, and a period of 100..139 steps.
void AdvanceSwayPart(int16_t &timer, int16_t &period, float *from, float *to, bool small);
// The shadows of the stones on the current floor.
void DrawProjectiles();
// One stone of the throw in a slot (draw-list kind 1).
void DrawProjectileElement(int32_t Slot, int32_t Stone);
// A Stone Golem's throw from (X, Y) facing Direction (0..15) toward (TargetX, TargetY). Nothing when all
// slots are taken.
void LaunchProjectile(int32_t X, int32_t Y, int32_t Floor, int32_t Direction, int32_t TargetX,
                      int32_t TargetY, uint16_t Owner);
// A throw event on a network client: its own spray, moved once; it never hurts or kills. Nothing for a
// short event or a floor the map does not have.
void LaunchProjectileNet(std::span<const uint8_t> Event);

// Parts of the above, open for the tests.
// Moves every stone of one throw; frees the record when no stone moves or shows any more.
void MoveProjectile(int16_t Slot);
// True when the player is already in the throw's hit list; otherwise adds it and gives false.
bool AddToHitList(int16_t Slot, uint8_t Player);
// The damage of one stone to a player (host only): 5 for the throw's first hit of that player, 0.5 after.
void StoneHitsPlayer(int16_t Slot, uint16_t Player, TStone &Stone, int32_t StoneIndex);
