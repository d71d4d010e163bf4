// The status panel drawn over each view.
#pragma once

#include <cstdint>

// Once per view after the map: the single panel, and the tutorial's step and markers outside a network
// game.
void DrawGamePanel(bool TopHalf, int32_t Player);
