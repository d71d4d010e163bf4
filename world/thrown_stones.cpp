#include "world/thrown_stones.h"

// Stones and swaying sprites are not built yet.
void TickProjectiles() {}
void TickSwayAnims() {}

// Stones are not drawn yet.
void DrawProjectiles() {}
void DrawProjectileElement(int32_t, int32_t) {}
void LaunchProjectile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint16_t) {}
