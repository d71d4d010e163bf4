#include "world/bombs.h"

// Bombs are not built yet: there are none.
void TickBombs() {}
void BurnPlayersInBombs() {}

// Bombs are not drawn yet.
void DrawBombFlame(int32_t, int32_t) {}
void DrawBombFuses() {}
void AddBomb(int16_t, int16_t, int16_t, int16_t, int16_t) {}
