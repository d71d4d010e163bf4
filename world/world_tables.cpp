/*
 * Holds the storage of the world-object tables; counts start at zero, so walks bounded by them
 * visit nothing.
 */
#include "world/world_tables.h"

TDoor Doors[DoorCapacity];
int32_t DoorCount = 0;
TFloorZone FloorZones[FloorZoneCapacity];
int32_t ZoneCount = 0;
std::vector<TPointOfInterest> PointsOfInterest;
uint16_t PointOfInterestCount = 0;

TExitGate ExitGate;
int32_t CurrentFloor = 0;
std::vector<TSwaySprite> SwaySprites;
int32_t SwaySpriteCount = 0;
