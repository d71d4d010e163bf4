#include "world/footprints.h"

// Footprints are not built yet: steps leave no trace.
void TickFootprints() {}
void DetectFootsteps(int16_t, float &, float) {}

// Footprints are not drawn yet.
void DrawFootprints() {}
void DrawSeenFootprints(int16_t, uint8_t) {}
