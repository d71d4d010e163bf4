// Bombs laid by heroes: a short fuse, then a fire of 32 flames that hop outward, bounce off walls,
// fizzle in water and fade; while it is strong it burns everybody standing in it, its owner included.
#pragma once

#include <cstdint>
#include <span>

#include "core/player_types.h"
#include "world/play_object_types.h"

// A bomb event as a client receives it: the floor, then the packed position.
constexpr size_t BombEventSize = 4;
// The flames and the fuse frames of the effects set: flames 0..7, fuses 25..44 (five per variant).
constexpr int BombFuseFirstFrame = 25;

// Lays a bomb of Owner (host and single play); over water only its fizzle sounds.
void AddBomb(int16_t Floor, int16_t X, int16_t Y, int16_t Height, int16_t Owner);
// A bomb event on a network client: the same bomb, its fuse 4 steps shorter. An event too short or
// naming a floor the map does not have, or one beyond the client's bound of bombs, is ignored.
void AddBombNet(std::span<const uint8_t> Event);
// Every bomb runs FrameTicks steps; bombs whose fire has died are freed. Once per tick.
void TickBombs();
// One step of one bomb; false when it has died (no fuse left and no flame alive).
bool StepBomb(TBomb &Bomb);
// Damages every player standing in a strong fire (host and single play, once per step).
void BurnPlayersInBombs();
// The radius a fire burns within: the low word of its light radius less 90, at most 60.
int32_t BombBurnRadius(const TBomb &Bomb);

// For the computer players: a bomb burning on the player's floor or whose fuse still runs (any floor)
// within 60 units; whether he stands in a fire; whether a fire burns within 60 units of a point.
bool FindBombNear(const TPlayerRec &Player, const TBomb *&Bomb);
bool IsInBombFire(const TPlayerRec &Player);
bool IsBombAt(int16_t X, int16_t Y, int16_t Floor);

// One flame of a burning bomb: BombIndex counts the bombs from the head of the list.
void DrawBombFlame(int32_t BombIndex, int32_t FlameIndex);
// The same flame of a bomb already found (the draw list finds each bomb once per build).
void DrawBombFlameOf(const TBomb &Bomb, int32_t FlameIndex);
// The fuses of the bombs on the current floor that have not gone off yet.
void DrawBombFuses();
