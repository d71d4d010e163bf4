// Whether a map point can be stood on, and whether it touches a door, another player, a floor change
// or an obstacle of a given height. All tests read the per-cell lists of one floor and never change
// the map. Points outside the map, and floors the map does not have, are simply not in the walk space.
#pragma once

#include <cstdint>

#include "core/geometry.h"
#include "world/world_types.h"

// A player's box: 27 x 27 map units centred on the position, edges inside.
constexpr int32_t PlayerBoxHalf = 13;

// A quad is tested as the triangles (0, 1, 2) and (0, 2, 3); edges and corners are inside.
bool PointInQuad(const TQuad32 &q, int32_t x, int32_t y);
bool PointInQuadF(const TQuad32 &q, float x, float y);
bool PointInQuad16(const TSmallPoint q[4], int16_t x, int16_t y);
bool PointInBox(int16_t x, int16_t y, int16_t left, int16_t top, int16_t right, int16_t bottom);
bool PointInRectP2(int16_t x, int16_t y, const int16_t *r);

// The full walk-space test: inside a walk quad of the point's cell, outside every blocking triangle
// of this floor and every block quad of the cell.
bool InWalkSpace(int32_t x, int32_t y, int32_t floor);
bool BeastInWalkSpace(int32_t x, int32_t y, int32_t floor);
bool AiInWalkSpace(int32_t x, int32_t y, int32_t floor);
// The same with the cell's static wall quads in place of its block quads (bomb fire).
bool EffectInWalkSpace(int32_t x, int32_t y, int32_t floor);
// Only the blocking triangles and block quads (no walk quad needed): the walk space of world 3.
bool NotBlockedAt(int32_t x, int32_t y, int32_t floor);
// Only the walk quads.
bool InWalkQuads(int32_t x, int32_t y, int32_t floor);
bool InWalkQuadsF(int32_t floor, float x, float y);
bool InWalkQuadsAt(int32_t floor, float x, float y);

// +1 or -1 when the point lies in the crossing area of a zone of the floor (its direction), else 0.
int32_t InZone(int32_t x, int32_t y, int32_t floor);
bool PointInAnyZone(int32_t floor, int32_t x, int32_t y);
// Moves `floor` through a zone when the point can be stood on there. A floor change sets the player's
// view fade to 20 whether or not the move succeeds; a move to a floor the map lacks is refused.
bool TryFloorMove(int32_t player, int32_t x, int32_t y, uint8_t &floor, bool ignorePlayers);
bool CanStandAt(int32_t player, int32_t x, int32_t y, uint8_t floor, bool ignorePlayers);

// Some player other than `except` (-1 none) that is in play on the floor has the point in its box.
bool CollidePlayers(int32_t x, int32_t y, int32_t floor, int32_t except);
bool PlayerOverlapsOther(int32_t player);
bool FindPlayerAt(int32_t x, int32_t y, int32_t floor, int32_t except, uint16_t &index);

// The point lies in the closed quad of a door of the floor, whatever the door's state.
bool PointInDoor(int32_t floor, int16_t x, int16_t y);
// The segment crosses an edge of the closed quad of a door of the floor.
bool SegmentHitsDoor(int32_t floor, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// The first height quad of the point's cell with a height of at least 0 and above minHeight, then the
// moving door parts. height is -1 when nothing is hit.
bool HeightQuadAbove(int32_t x, int32_t y, int32_t minHeight, int32_t floor, int16_t &height);
bool DoorHeightQuadAbove(int32_t x, int32_t y, int32_t minHeight, int32_t floor, int16_t &height);
// The offset of a moving door part of object kind `kind` at closed fraction p; false for other kinds.
bool DoorPartOffset(int32_t kind, float p, int32_t &dx, int32_t &dy);
bool InSunkenOrDoorQuad(int32_t x, int32_t y, int32_t floor);
bool CellAreaCodeAt(int32_t floor, int16_t x, int16_t y, uint8_t &code);

// World 3: the point lies in a rock object near it, on the current floor.
bool InRockObject(int32_t x, int32_t y);

// Picks a start point: during the tutorial any (after placing the first by the step), otherwise one
// that no player's box covers, at random. False (index unchanged) when there is none.
bool FindFreeStartPoint(int32_t &index);
void SetTutorialStartPoint(int32_t x, int32_t y, int32_t floor, int32_t facing);
