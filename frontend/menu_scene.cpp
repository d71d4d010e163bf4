#include "frontend/menu_scene.h"

uint16_t MenuSceneWidth = 0;
uint16_t MenuSceneHeight = 0;
TGroundFrameRow *MenuSceneGround = nullptr;

// The scene is not loaded yet, so it has no objects to draw.
void DrawMenuSceneObject(const TPlacedFrame &, int16_t) {}
// The scene behind the screens comes with the background map: the menus stand on black meanwhile.
void DrawMenuScene() {}
