#include "world/secret_mode.h"

// The secret mode is not built yet: it is never on.
void TickSecretEffect() {}
void AddSecretSprites() {}
void DrawSecretSprite(int32_t, int32_t, int32_t, int32_t) {}
void DrawMapEffectWorld3() {}
void DrawMapEffectWorld2() {}
void TriggerSecretFlash(bool) {}
void DrawSecretFlash(bool) {}
void DrawExitGateSecret() {}
