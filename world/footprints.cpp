#include "world/footprints.h"

const uint8_t TintColors[3][4] = {{60, 0, 0, 150}, {255, 255, 255, 80}, {50, 40, 10, 255}};

// Footprints are not built yet: steps leave no trace.
void TickFootprints() {}
void DetectFootsteps(int16_t, float &, float) {}

// Footprints are not drawn yet.
void DrawFootprints() {}
void DrawSeenFootprints(int16_t, uint8_t) {}
