#include "world/doors.h"

// Doors are still to come: none to lock.
void LockKeyDoors() {}

// The door machine is not built yet: doors keep their state.
void TickDoors() {}

// Doors are still to come: none to lock again.
void RelockKeyDoors(int16_t) {}
