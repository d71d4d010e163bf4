#include "core/game_frame.h"

void GameFrame() {}
void SetCursorFromTarget() {}
