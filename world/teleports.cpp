#include "world/teleports.h"

// Teleports are not built yet: there are none.
void TickTeleports() {}
void UseTeleports() {}

// Teleports are not drawn yet.
void DrawTeleports(int16_t) {}
