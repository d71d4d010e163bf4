// The secret mode's decorations.
#pragma once

#include <cstdint>

void TickSecretEffect();
// Adds the secret sprites of the current map and floor to the draw list.
void AddSecretSprites();
void DrawSecretSprite(int32_t X, int32_t Y, int32_t Index, int32_t Sub);
// The per-map effects of the rock and forest worlds.
void DrawMapEffectWorld3();
void DrawMapEffectWorld2();
// The panel glows of the secret mode: the single panel or upper split half (First), or the lower half.
// Re-arms the glow unless it still runs.
void TriggerSecretFlash(bool First);
void DrawSecretFlash(bool First);
// The ornament of the exit gate while the mode is on.
void DrawExitGateSecret();
