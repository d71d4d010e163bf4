// Frame drawing is not built yet. Until it is, a game frame shows the map of the first local player's
// single view, lit and depth-sorted, without the status panel, the pointer or split screen.
#include "render/draw_game.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "data/map_data.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "render/gl_context.h"
#include "render/lights.h"
#include "render/panel.h"
#include "world/draw_list.h"
#include "world/floors.h"
#include "world/map_view.h"

uint16_t CursorKind = 0;

void Draw_Game() {
    if (!GlContextExists())
        return;
    gl.Viewport(0, 0, ScreenWidth, ScreenHeight);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const int16_t p = LocalPlayer1;
    if (p >= 0 && p < static_cast<int16_t>(std::min<int>(PlayerCount, PlayerRecordCapacity))) {
        LoadPlayerView(p);
        const float s = 1.0f - Zoom;
        gl.DepthFunc(GL_ALWAYS);
        if (WorldNumber == 3 || PlayerRecords[p].ViewFade != 255)
            gl.Enable(GL_DEPTH_TEST);
        else
            gl.Disable(GL_DEPTH_TEST);
        gl.Enable(GL_ALPHA_TEST);
        gl.AlphaFunc(GL_GREATER, 0.0f);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(0, ScreenWidth * s, ScreenHeight * s, 0, 0, 1000);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.Enable(GL_TEXTURE_2D);
        gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        BoundTexture = -1;
        SelectFloor(PlayerRecords[p].Floor);
        GatherLights(p);
        UpdateLightFlicker();
        BuildDrawList(p);
        SetViewFade(p);
        DrawMapView(p);
        gl.Disable(GL_DEPTH_TEST);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(0, ScreenWidth, ScreenHeight, 0, 0, 1000);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        DrawGamePanel(false, p);
    }
    gl.Finish();
    // The first frame of a game is the target of the opening transition, which is not built yet.
    if (MenuNeedsInit)
        MenuNeedsInit = 0;
    else
        SwapGameWindow();
}
