#include "world/footprints.h"

// Footprints are not built yet: steps leave no trace.
void TickFootprints() {}
void DetectFootsteps(int16_t, float &, float) {}
