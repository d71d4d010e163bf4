#include "world/forest_gates.h"

// Doors are still to come, so no gate becomes one yet.
void BindForestGates() {}

// Gate trees are not drawn yet.
void DrawForestGateTree(const TFrameRec *, int32_t, int32_t, int16_t, const TPlacedFrame *) {}
