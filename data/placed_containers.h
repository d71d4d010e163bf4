// Containers made from the frames placed on the map: a chest, barrel or skeleton is a placed frame
// whose object kind says it is a container of a given shape. Each gets its pointer rectangle, the
// point at which it is used and the approach points from which a player can use it.
#pragma once

#include <cstdint>

// How far outside a box-shaped container its approach points lie (already in the tables).
constexpr int16_t ApproachDistance = 22;

// The object kinds that make containers.
bool IsContainerKind(uint16_t Kind);
// On the current floor: a container for every placed frame of a container kind whose approach
// points leave at least one in the walk space. A refused frame becomes a plain frame. A full table
// refuses the rest of the map's containers with one report.
void CreateContainers();
// Drops every approach point of the container that is not in the walk space of its floor, keeping the
// others in order; true when at least one remains.
bool DropUnreachableApproachPoints(int16_t Index);
// A frame of that kind (as its frame record has it) placed exactly at (X, Y) on the current floor.
bool HasFrameKindAt(int16_t X, int16_t Y, int16_t Kind);
