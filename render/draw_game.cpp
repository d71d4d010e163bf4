/*
 * Draws a frame of the game: one player's map over the whole window, or two players' maps in an
 * upper and a lower half, with the panel, debug overlays, in-game menu and pointer over them. A
 * view loads its player's view state, draws the map in a projection shrunk by Zoom, then switches
 * to an unzoomed one for what lies on top. GL state carries over from step to step, so the order
 * of the calls matters. The finished frame is swapped to the window, or captured as a texture when
 * it is the first of a game.
 */
#include "render/draw_game.h"

#include <algorithm>
#include <cmath>

#include "core/debug_form.h"
#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/pointer_spaces.h"
#include "core/settings.h"
#include "core/tutorial.h"
#include "core/use_targets.h"
#include "core/window_layout.h"
#include "creatures/walk_overlays.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "frontend/menu.h"
#include "frontend/texts.h"
#include "net/network.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "render/draw_pass.h"
#include "render/draw_record.h"
#include "render/font_text.h"
#include "render/gl_context.h"
#include "render/lights.h"
#include "render/menu_sprites.h"
#include "render/panel.h"
#include "world/draw_list.h"
#include "world/floors.h"
#include "world/level_effects.h"
#include "world/map_view.h"

uint16_t CursorKind = 0;

namespace {

// The split setting counts in a network game alone; a local game keeps the single view even with
// SplitScreen set.
bool SplitInForce() {
    return NetGame && SplitScreen;
}

// Callers pass the height as bottom and 0 as top, so y grows downward. The modelview matrix is
// left current and reset, so no earlier transform moves what comes next.
void SetProjection(double left, double right, double bottom, double top, double zNear, double zFar) {
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(left, right, bottom, top, zNear, zFar);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
}

void SetCap(GLenum cap, bool on) {
    if (on)
        gl.Enable(cap);
    else
        gl.Disable(cap);
}

// The depth test keeps a mask of where the map drew: needed by the fade mask and by the rocks' world.
void SetViewDepthTest(const TPlayerRec &p) {
    // GL writes depth only while this test is enabled. Under the GL_ALWAYS that Draw_Game sets,
    // enabling it rejects nothing and merely records depths.
    SetCap(GL_DEPTH_TEST, WorldNumber == 3 || p.ViewFade != 255);
}

void SetDrawingModes() {
    SetCap(GL_DITHER, GameConfig.Dithering != 0);
    gl.Enable(GL_TEXTURE_2D);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The map space of a split half: 664 map units between two side bars inside 1024 x 383, scaled by zoom.
void SetSplitMapSpace() {
    // The bar is scaled by s too, so it keeps its width on the screen. With Zoom 0.25 the half
    // shows 768 units across, and a bar of 0.75 * SplitSideBarWidth of them is stretched back to
    // SplitSideBarWidth of the overlay's 1024.
    const float s = 1.0f - Zoom;
    const float bar = SplitSideBarWidth * s;
    SetProjection(-bar, 1024.0f - 1024.0f * Zoom - bar, 383.0f - 383.0f * Zoom, 0, -10, 1000);
}

void SetSplitOverlaySpace() {
    SetProjection(0, 1024, 384, 0, 0, 1000);
}

// The floor, the lights and the draw list of the player's view, then its map.
void DrawViewMap(int16_t player, const TPlayerRec &p, bool split) {
    SelectFloor(p.Floor);
    GatherLights(player);
    UpdateLightFlicker();
    BuildDrawList(player);
    SetViewFade(player);
    // glClear ignores the viewport and would wipe the other half too, so a half is cleared by a
    // quad before its map is drawn.
    if (split)
        ClearSplitDepth();
    DrawMapView(player);
    // The mask is tested against the depths the map has just written, so it must follow the map.
    if (p.ViewFade != 255)
        DrawFadeMask();
}

void DrawSingleView() {
    const int16_t player = LocalPlayer1;
    const TPlayerRec *p = PlayerRecordAt(player);
    if (p == nullptr)
        return;
    gl.Viewport(0, 0, ScreenWidth, ScreenHeight);
    // A fading view is drawn over what the last frame left: only the depth mask starts afresh.
    if (p->ViewFade == 255) {
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    } else {
        gl.Clear(GL_DEPTH_BUFFER_BIT);
    }
    SetViewDepthTest(*p);
    LoadPlayerView(player);
    // With Zoom 0.25 a window 800 pixels wide shows 600 map units, each 4/3 of a pixel.
    SetProjection(0, ScreenWidth - ScreenWidth * Zoom, ScreenHeight - ScreenHeight * Zoom, 0, 0, 1000);
    SetDrawingModes();
    DrawViewMap(player, *p, false);
    TickLightning();
    SetProjection(0, ScreenWidth, ScreenHeight, 0, 0, 1000);
    DrawPass = TDrawPass::Panel;
    DrawGamePanel(false, player);
}

void DrawSplitHalf(bool top) {
    const int16_t player = top ? LocalPlayer1 : LocalPlayer2;
    const TPlayerRec *p = PlayerRecordAt(player);
    if (p == nullptr)
        return;
    SetViewDepthTest(*p);
    // GL counts viewport rows from the bottom, so the upper half is the one that starts at
    // ScreenHeight / 2.
    gl.Viewport(0, top ? ScreenHeight / 2 : 0, ScreenWidth, ScreenHeight / 2);
    LoadPlayerView(player);
    SetSplitMapSpace();
    if (top)
        SetDrawingModes();
    DrawViewMap(player, *p, true);
    DrawPass = TDrawPass::Panel;
    SetSplitOverlaySpace();
    DrawSplitSideBars(SplitSideBarWidth);
    DrawGamePanel(top, player);
    // The pointer needs this half's projection and view state, so it is drawn before the other
    // half replaces them. With the menu open, Draw_Game draws a single one over the whole window.
    if (!InGameMenu)
        DrawPointer(player);
}

void DrawStatistics() {
    for (const TStatisticsLine &line : StatisticsLines())
        DrawText(line.Text, 5, line.Y, 255, 255, 255, 100);
}

void DrawWalkOverlays() {
    // Each row ties a check box of the debug form to its drawing routine. Rows are drawn in this
    // order, later ones over earlier ones.
    const struct {
        bool TForm2::*Box;
        void (*Draw)();
    } overlays[] = {
        {&TForm2::CheckBox5, DrawNWalkRects2},          {&TForm2::CheckBox4, DrawNWalkRects},
        {&TForm2::CheckBox13, DrawWalkRects},           {&TForm2::CheckBox7, DrawWalkWays},
        {&TForm2::CheckBox3, DrawWalkPoints},           {&TForm2::CheckBox6, DrawNWSpaceTriangles},
        {&TForm2::CheckBox12, DrawContainerWalkPoints}, {&TForm2::CheckBox15, DrawMT3Lines},
        {&TForm2::CheckBox16, DrawNSightsPolys},        {&TForm2::CheckBox21, DrawDoorWalkPoints},
        {&TForm2::CheckBox25, DrawNearestContainers},
    };
    for (const auto &o : overlays)
        if (Form2.*o.Box)
            o.Draw();
}

void DrawInGameMenu() {
    // Only these two menu screens may appear over a running game; any other state becomes the
    // options screen.
    if (MenuState != msGameOptions && MenuState != msQuitGameConfirm)
        MenuState = msGameOptions;
    // The split halves leave the lower half's viewport and the 1024 x 384 space behind, while the
    // menu is laid out in 800 x 600 over the whole window.
    if (SplitInForce()) {
        gl.Viewport(0, 0, ScreenWidth, ScreenHeight);
        SetProjection(0, 800, 600, 0, 0, 1000);
    }
    DrawPanel(0, 0, 800, 600, 300);
    MenuScreens();
    CursorKind = 0;
}

// A cursor frame with its anchor on the point.
void DrawCursor(int16_t frame, int32_t x, int32_t y) {
    const TFrameRec *f = GetFrame(SetCursors, frame);
    if (f == nullptr)
        return;
    // Frame offsets are stored with 256 added: with Left 250, a point at x 100 puts the picture at
    // 94.
    DrawSprite(SetCursors, frame, static_cast<int16_t>(x + f->Left - 256),
               static_cast<int16_t>(y + f->Top - 256), 255, 255, 255, 255, 0);
}

// The marker over a keyboard or joystick player's container or switch: it pulses in when the target
// changes, reddened while the player walks to it or uses it.
void DrawUseMarker(TPlayerRec &p) {
    p.MarkerPulse = static_cast<int16_t>(std::max<int32_t>(p.MarkerPulse - FrameTicks, 0));
    // The kind is compared as well, since a container and a switch can have the same number.
    if (p.UseTarget != p.MarkerTarget || p.UseTargetIsContainer != p.MarkerTargetKind)
        p.MarkerPulse = 20;
    // Having no target is remembered too, so coming back to the same container pulses again.
    p.MarkerTarget = p.UseTarget;
    p.MarkerTargetKind = p.UseTargetIsContainer;
    if (p.IsComputer || p.UseTarget == NoPlayer16)
        return;
    const bool busy = p.WalkingToUse || p.UsingContainer;
    const uint8_t g = busy ? 150 : 255, b = busy ? 150 : 255;
    // Fades in as the pulse runs down: alpha is 127 at 20, 191 at 10 and 255 at 0.
    const uint8_t alpha = static_cast<uint8_t>(255 - p.MarkerPulse * 128 / 20);
    const float s = 1.0f - p.ZoomFraction;
    const float scale = (EaseDoubleCos(p.MarkerPulse / 20.0f) * 0.5f + 1.0f) / s;
    int32_t x = 0, y = 0, lower = 0;
    int16_t frame = 0;
    if (p.UseTargetIsContainer) {
        if (p.UseTarget >= ContainerCount || p.UseTarget >= ContainerCapacity)
            return;
        const TContainer &c = Containers[p.UseTarget];
        x = c.UsePoint.X;
        y = c.UsePoint.Y - GetFloorHeight(p.Floor, c.UsePoint.X, c.UsePoint.Y);
        frame = 1;
        // Taken off after the zoom division, so the container's marker stands 10 units higher on
        // the screen at any zoom.
        lower = 10;
    } else {
        if (p.UseTarget >= SwitchCount || p.UseTarget >= SwitchCapacity)
            return;
        const TSwitch &w = Switches[p.UseTarget];
        x = (w.PointerRect[0] + w.PointerRect[2]) / 2;
        y = (w.PointerRect[1] + w.PointerRect[3]) / 2 - w.GroundHeight;
        frame = 2;
    }
    // The marker is drawn in the unzoomed projection, so the zoom is applied by hand: with ViewX
    // 1000 and s 0.5, map x 1100 lands at 200. ViewX and ViewY must still be those of this
    // player's view.
    int32_t sx = static_cast<int32_t>((x - ViewX) / s), sy = static_cast<int32_t>((y - ViewY) / s) - lower;
    if (SplitInForce())
        sx += SplitSideBarWidth;
    DrawSpriteScaledF(SetCursors, frame, static_cast<float>(sx), static_cast<float>(sy), 255, g, b, alpha,
                      scale);
}

// A black quad from the view origin at depth z: the split clearing quad and the fade mask.
void DepthQuad(float w, float h, float z, uint8_t alpha) {
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(0, 0, 0, alpha);
    gl.Vertex3f(0, 0, z);
    gl.Vertex3f(w, 0, z);
    gl.Vertex3f(w, h, z);
    gl.Vertex3f(0, h, z);
    gl.End();
}

// A split half's masks reach past the view by half, enough for its widest zoom.
float SplitMaskWidth() {
    return std::trunc(SplitViewWidth * 1.5f);
}
float SplitMaskHeight() {
    return std::trunc(SplitViewHeight * 1.5f);
}

void PresentFrame() {
    if (!MenuNeedsInit)
        gl.Finish();
    // The first frame of a game is the picture the opening transition moves to: it is not shown.
    if (MenuNeedsInit) {
        // Cleared at once, so the next frame is swapped as usual. While it was set, Draw_Game also
        // left the pointer out, which keeps it off the captured picture.
        MenuNeedsInit = 0;
        CaptureScreenTexture();
    } else {
        SwapGameWindow();
        PresentDrawRecord();
    }
}

} // namespace

std::vector<TStatisticsLine> StatisticsLines() {
    std::vector<TStatisticsLine> lines;
    lines.push_back({25, "FPS: " + std::to_string(FPSValue)});
    if (!NetGame)
        return lines;
    if (IsServer)
        lines.push_back({41, "Send FPS: " + std::to_string(SendFPS)});
    else
        lines.push_back({41, "Receice FPS: " + std::to_string(ReceiveFPS)});
    lines.push_back({57, "FrameSize: " + std::to_string(NetFrameSize)});
    lines.push_back({73, "Avg FrameSize: " + std::to_string(AvgFrameSize)});
    lines.push_back({89, "Max Dropped Frames: " + std::to_string(MaxDroppedFrames)});
    // Bytes per second in thousands, counted as the 32-bit product it always was.
    const int32_t v =
        static_cast<int32_t>(static_cast<uint32_t>(FPSValue) * (static_cast<uint32_t>(AvgFrameSize) + 20u));
    lines.push_back({105, "(AVGFS+20)*FPS= " + std::to_string(v / 1000) + "." + std::to_string(v % 1000)});
    return lines;
}

void ClearSplitDepth() {
    // The alpha test would discard a quad of alpha 0 before it wrote any depth. During a fade that
    // quad must leave the old colours alone and still reset the depth; at full level it also
    // paints the half black.
    gl.Disable(GL_ALPHA_TEST);
    gl.Disable(GL_TEXTURE_2D);
    DepthQuad(SplitMaskWidth(), SplitMaskHeight(), -100, FadeLevel == 255 ? 255 : 0);
    gl.Enable(GL_TEXTURE_2D);
    gl.Enable(GL_ALPHA_TEST);
}

void DrawFadeMask() {
    // GL_LESS lets the black quad through only where nothing nearer has been drawn. In the split
    // space z -1 has depth 11/1010, about 0.011, and the clearing quad's z -100 about 0.109, so
    // untouched places turn black.
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    gl.Disable(GL_TEXTURE_2D);
    if (SplitInForce())
        DepthQuad(SplitMaskWidth(), SplitMaskHeight(), -1, 255);
    else
        DepthQuad(GameViewWidth, GameViewHeight, -1, 255);
    // The depth test stays off for the panel and what follows; the next view sets it again for
    // itself.
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_ALWAYS);
    gl.Enable(GL_TEXTURE_2D);
}

void DrawSplitSideBars(int32_t Width) {
    gl.Disable(GL_TEXTURE_2D);
    gl.Color3ub(0, 0, 0);
    gl.Begin(GL_QUADS);
    for (int32_t left : {0, 1024 - Width}) {
        gl.Vertex2i(left, 0);
        gl.Vertex2i(left + Width, 0);
        gl.Vertex2i(left + Width, 383);
        gl.Vertex2i(left, 383);
    }
    gl.End();
    gl.Enable(GL_TEXTURE_2D);
}

void DrawPointer(int32_t Player) {
    SetErrSite(3401);
    if (InMenu) {
        if (MenuState != msCredits)
            DrawCursor(0, MouseState.X, MouseState.Y);
        return;
    }
    TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return;
    // The in-game menu needs the pointer even when the player steers by keyboard or joystick.
    if (p->MouseControl || InGameMenu) {
        // Target kind 3 shares the cursor frame of kind 1; other kinds are their own frame
        // numbers.
        const int16_t kind = p->PointerTargetKind == 3 ? 1 : p->PointerTargetKind;
        if (SplitInForce() && !InGameMenu) {
            int32_t x = MouseState.X, y = MouseState.Y;
            WindowToSplit(x, y);
            DrawCursor(kind, x, y);
        } else if (InGameMenu)
            DrawCursor(0, MouseState.X, MouseState.Y);
        else
            DrawCursor(TutorialMode && TutorialWaiting && !NetGame ? 0 : kind, MouseState.X, MouseState.Y);
        return;
    }
    DrawUseMarker(*p);
}

void Draw_Game() {
    SetErrSite(3400);
    if (!GlContextExists())
        return;
    BeginDrawRecord();
    gl.DepthFunc(GL_ALWAYS);
    gl.Enable(GL_ALPHA_TEST);
    // Fully transparent pixels are dropped, so they write no depth and leave holes in the fade
    // mask.
    gl.AlphaFunc(GL_GREATER, 0.0f);
    // Matches no texture name, so a binding remembered from before this frame is not taken as
    // current.
    BoundTexture = -1;
    const bool split = SplitInForce();
    if (split) {
        // The upper half goes first because it alone sets the drawing modes, which the lower one
        // inherits.
        DrawSplitHalf(true);
        DrawSplitHalf(false);
    } else {
        DrawSingleView();
    }

    if (Form2.CheckBox8)
        DrawStatistics();
    DrawWalkOverlays();
    if (Paused)
        DrawTextCentered(MenuTexts[146], 400, 400, 230, 180, 120, 255);
    if (InGameMenu)
        DrawInGameMenu();
    if (!MenuNeedsInit && !LevelOver && (!split || InGameMenu))
        DrawPointer(LocalPlayer1);
    DrawPass = TDrawPass::Other;
    PresentFrame();
    // Ending the level waits until the frame is presented, as the drawing above still reads the
    // level's state.
    if (LevelOver)
        EndLevel();
}
