// The world-object tables that map preparation fills and the collision tests read: doors, floor
// zones, the exit gate, and the floor the map code currently works on.
#pragma once

#include <algorithm>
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

// The records of each table the loaded map uses: its count, as far as the table holds it. Every walk over
// one of these tables runs below its helper.
inline int32_t DoorsInMap() {
    return std::clamp<int32_t>(DoorCount, 0, DoorCapacity);
}
inline int32_t FloorZonesInMap() {
    return std::clamp<int32_t>(ZoneCount, 0, FloorZoneCapacity);
}
inline int32_t PointsOfInterestInMap() {
    return static_cast<int32_t>(std::min<size_t>(PointOfInterestCount, PointsOfInterest.size()));
}
inline int32_t SwaySpritesInMap() {
    return static_cast<int32_t>(
        std::min<size_t>(static_cast<size_t>(std::max(SwaySpriteCount, 0)), SwaySprites.size()));
}
