#include "creatures/beast_drawing.h"

// Beasts are not drawn yet.
void DrawBeastsOnGround() {}
void DrawGhost(int32_t) {}
void DrawGhostNet(int32_t) {}
void DrawSpider(int32_t) {}
void DrawScorpion(int32_t) {}
void DrawRat(int32_t) {}
void DrawBat(int32_t) {}
void DrawFrog(int32_t, bool) {}
