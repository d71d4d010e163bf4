// The graphics sets and atlases are wired in as their loaders arrive; until then start-up loads none.
#include "data/game_graphics.h"

void ClearGraphicsSetFrameCounts() {}
void LoadStartupGraphics() {}
void DrawLoadingPanel() {}
void LoadMenuFont() {}
void CacheMenuTextures() {}
