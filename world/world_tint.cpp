// The world tint is not built yet: the world keeps its natural colours.
#include "world/world_tint.h"

void UpdateWorldTint() {}
