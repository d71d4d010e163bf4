#include "world/doors.h"

// Doors are still to come: none to lock.
void LockKeyDoors() {}
