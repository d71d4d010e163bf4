// The panel's own pieces are not drawn yet: the single view shows only the tutorial's instructions and
// markers over the map.
#include "render/panel.h"

#include "core/game_state.h"
#include "core/tutorial.h"

void DrawGamePanel(bool, int32_t) {
    if (TutorialMode && !NetGame) {
        TutorialFrame();
        TutorialOverlay();
    }
}
