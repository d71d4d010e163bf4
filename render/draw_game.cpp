// Frame drawing is not built yet. Until it is, a game frame shows the least that makes a level
// visible: the single view of the first local player with the placed frames of its floor drawn plainly
// from their atlas pages, then the heroes' shadows and the heroes.
#include "render/draw_game.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/player_drawing.h"
#include "core/player_view.h"
#include "core/players.h"
#include "data/map_data.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "render/gl_context.h"
#include "render/quad.h"
#include "world/floors.h"

namespace {

void DrawPlacedFrames() {
    const int32_t x0 = std::max(ViewX / CellSize - 2, 0), y0 = std::max(ViewY / CellSize - 2, 0);
    const int32_t x1 = (ViewX + ViewWidth) / CellSize + 2, y1 = (ViewY + ViewHeight) / CellSize + 4;
    for (int32_t cy = y0; cy <= y1; ++cy)
        for (int32_t cx = x0; cx <= x1; ++cx) {
            const TMapCell *cell = MapCellAt(CurrentFloor, cx, cy);
            if (cell == nullptr)
                continue;
            for (const TPlacedFrame &f : cell->Frames) {
                const TFrameRec *r = f.FrameRec;
                if (r == nullptr || !r->InAtlas)
                    continue;
                const int32_t x = f.X - ViewX - 256, y = f.Y - f.Height - ViewY - 256;
                BindSpriteTexture(r->Texture);
                EmitQuadI(x + r->Left, y + r->Top, x + r->Right + 1, y + r->Bottom + 1, r->U0, r->V0, r->U1,
                          r->V1, 255, 255, 255, 255);
            }
        }
}

void DrawHeroes() {
    const int count = std::min<int>(PlayerCount, PlayerRecordCapacity);
    int order[PlayerRecordCapacity];
    for (int i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order, order + count,
                     [](int a, int b) { return PlayerRecords[a].Y < PlayerRecords[b].Y; });
    for (int i = 0; i < count; ++i)
        DrawPlayerShadow(static_cast<uint16_t>(i));
    for (int k = 0; k < count; ++k)
        DrawPlayer(static_cast<uint16_t>(order[k]), false);
}

} // namespace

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
        SetViewFade(p);
        DrawPlacedFrames();
        DrawHeroes();
    }
    gl.Finish();
    // The first frame of a game is the target of the opening transition, which is not built yet.
    if (MenuNeedsInit)
        MenuNeedsInit = 0;
    else
        SwapGameWindow();
}
