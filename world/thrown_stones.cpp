#include "world/thrown_stones.h"

// Stones and swaying sprites are not built yet.
void TickProjectiles() {}
void TickSwayAnims() {}
