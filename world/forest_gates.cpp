#include "world/forest_gates.h"

// Doors are still to come, so no gate becomes one yet.
void BindForestGates() {}
