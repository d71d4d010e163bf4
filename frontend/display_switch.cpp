// Switching the colour depth and the window size means a new OpenGL context: the old one is closed (which
// puts the desktop's gamma back), the display set, the new context made (which applies the game's gamma
// again) and the textures the screens need loaded anew.
#include "frontend/display_switch.h"

#include "core/font_map.h"
#include "core/game_state.h"
#include "core/main_loop.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/window_layout.h"
#include "data/game_graphics.h"
#include "frontend/hero_portrait.h"
#include "frontend/menu.h"
#include "media/sound.h"
#include "platform/idle_loop.h"
#include "render/gl_context.h"
#include "world/secret_mode.h"

void ToggleColorDepth() {
    ColorDepthRequest = 0;
    StopMusic();
    SecretSetLoaded = 0;
    Timer1.SetEnabled(false);
    CloseOpenGL();
    const int32_t depth = GameConfig.ColorDepth == 16 ? 32 : 16;
    GameConfig.ColorDepth = depth;
    RestoreDisplayMode();
    if (FullScreen)
        SetDisplayMode(800, 600);
    // A display that offers no mode of this depth keeps its own; the game's pictures still take the
    // chosen depth, through the new context's colour buffer.
    GameConfig.ColorDepth = depth;
    SetupOpenGL();
    ReloadMenuFont(true);
    LoadHeroPortrait(P1Type, P1Pal, PortraitSlotFrame);
    HideLoadingPanel();
    Timer1.SetEnabled(true);
}

void SwitchResolution(bool To1024) {
    StopMusic();
    SecretSetLoaded = 0;
    const int32_t width = To1024 ? 1024 : 800, height = To1024 ? 768 : 600;
    if (GameConfig.DisplayWidth == width)
        return;
    CloseOpenGL();
    RestoreDisplayMode();
    GameConfig.DisplayWidth = width;
    GameConfig.DisplayHeight = height;
    // Back on the desktop the window takes the new size; a full screen then takes the display mode.
    RestoreDisplayMode();
    if (FullScreen)
        SetDisplayMode(width, height);
    ScreenWidth = static_cast<int16_t>(width);
    ScreenHeight = static_cast<int16_t>(height);
    SetupOpenGL();
    LoadMenuFont();
    BuildFontMap();
}
