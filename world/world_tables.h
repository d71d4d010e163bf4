// The world-object tables that map preparation fills and the collision tests read: doors, floor
// zones, the exit gate, and the floor the map code currently works on.
#pragma once

#include <cstdint>

#include <vector>

#include "world/world_types.h"

extern TDoor Doors[DoorCapacity];
extern int32_t DoorCount;
extern TFloorZone FloorZones[FloorZoneCapacity];
extern int32_t ZoneCount;
// The map's Mana Pools, in the order the map-object pass found them.
extern std::vector<TPointOfInterest> PointsOfInterest;
extern uint16_t PointOfInterestCount;

extern TExitGate ExitGate;
extern int32_t CurrentFloor;
// The map's swaying sprites, indexed by the object link of their placed frames.
extern std::vector<TSwaySprite> SwaySprites;
extern int32_t SwaySpriteCount;
