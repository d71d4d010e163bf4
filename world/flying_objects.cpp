#include "world/flying_objects.h"

TFlyingObject *FlyingObjects = nullptr;

// Launchers are still to come: no lanes.
void InitFlyingObjectLanes() {}

// Flying objects are not built yet.
void TickFlyingObjects() {}

// Flying objects are not drawn yet.
void DrawFlyingObject(const TFlyingObject *) {}
