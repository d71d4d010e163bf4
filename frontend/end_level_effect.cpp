/*
 * Plays the transition from a finished level back to the menu. SetupBhEffect loads the tunnel
 * picture and captures the window; RunBhEffect is then called once a tick to advance BhTime, step
 * the tunnel, draw and, when the time is up, clean up and choose the next screen. Time and
 * movement go on even when nothing can be drawn, so the game still reaches the menu. The pictures
 * are drawn from back to front, as the depth test is off.
 */
#include "frontend/end_level_effect.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/tutorial.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "data/screenshots.h"
#include "data/texture_list.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "frontend/transitions.h"
#include "net/network.h"
#include "platform/gl.h"
#include "render/draw_record.h"
#include "render/gl_context.h"

int16_t BhTime = 0;
TBhEffect BhEffect;
float BhSpin = 0.0f;
float BhTwist = 5.0f;

namespace {

constexpr int32_t SiteSetupBhEffect = 7160;
constexpr int32_t SiteRunBhEffect = 7161;
constexpr int TunnelRings = 31;
constexpr int RingSegments = 15;
constexpr float DegreesToRadians = 3.14159265f / 180.0f;
constexpr int BhFrame = 1;

// Binds past the sprite code, so BoundTexture is updated as well; otherwise the next sprite could
// take its own texture for bound and skip the bind.
void BindDirectly(uint32_t texture) {
    gl.BindTexture(GL_TEXTURE_2D, texture);
    BoundTexture = static_cast<int32_t>(texture);
}

// The 3-D space of the tunnel: the effect frustum, the camera 10 units before the mouth looking in.
void SetupTunnelSpace() {
    gl.Viewport(0, 0, ScreenWidth, ScreenHeight);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    SetEffectFrustum(800, 600);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    MultLookAt(0, 0, -10, 0, 0, 0, 0, 1, 0);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The tunnel is seen from inside, so its faces must show whichever way they wind.
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_DEPTH_TEST);
    gl.Enable(GL_TEXTURE_2D);
}

void SetupFlatSpace() {
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    // Y runs downwards from 0 to 600, as in the game's 800 x 600 space, so the hero's point can be
    // used unchanged.
    gl.Ortho(0, 800, 600, 0, 0, 1000);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
}

void EndBhEffect() {
    DeleteTransitionTextures();
    if (CanDraw())
        FreeSetTextures(SetShadeMask);
    BhEffectRunning = 0;
    BhTime = 0;
    InMenu = 1;
    // Everyone says ready again for the next game of a network series.
    if (NetGame) {
        // The server also clears the marks in its lobby list, passing over slots whose ClientIndex
        // is 65535.
        ClientReady = 0;
        if (IsServer)
            for (tPlayers_List_Player &slot : LobbySlots)
                if (slot.ClientIndex != 65535)
                    slot.Ready = 0;
    }
    ClearMessageLog();
    MenuState = ScreenAfterLevel();
}

} // namespace

uint16_t ScreenAfterLevel() {
    if (NetGame)
        return NetBackToMain ? msMainMenu : msMatchResults;
    return InTutorial() ? msLevels : msLevelResults;
}

void SetupBhEffect(int16_t X, int16_t Y) {
    SetErrSite(SiteSetupBhEffect);
    BhEffectRunning = 1;
    BhTime = 0;
    BhEffect.Speed = 0.003f;
    // Neighbouring ring boundaries start 1/30 apart and later move by equal steps, so the spacing
    // stays. Drawing doubles the phase, which makes the picture repeat every 15 rings.
    for (int i = 0; i < BhPhaseCount; ++i)
        BhEffect.Phases[i] = static_cast<float>(i) / 30.0f;
    BhEffect.Texture = 0;
    if (CanDraw()) {
        TextureList.LoadTextures("BH_Eff", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
        if (const TFrameRec *f = GetFrame(SetShadeMask, BhFrame))
            BhEffect.Texture = f->Texture;
    }
    BhEffect.X = X;
    BhEffect.Y = Y;
    if (CanDraw()) {
        // The earlier picture is deleted before a new one is captured; once its name was replaced
        // it could no longer be freed.
        if (TransitionFromTexture != 0) {
            GLuint name = TransitionFromTexture;
            gl.DeleteTextures(1, &name);
        }
        CaptureWindow(0, TransitionFromTexture);
    }
    OneStepNext = 1;
}

void BhEffectStep() {
    // The stream speeds up steadily: from 0.003 it reaches 0.013 after the effect's 250 steps,
    // well below the cap of 0.15.
    BhEffect.Speed = std::min(BhEffect.Speed + 0.00004f, 0.15f);
    for (float &p : BhEffect.Phases)
        p += BhEffect.Speed;
    BhSpin -= 1.0f;
}

void DrawBhTunnel() {
    BindDirectly(BhEffect.Texture);
    // The picture wraps twice around the tunnel and streams along it: repeated, not clamped as the atlas
    // pages are made.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    for (int r = 0; r < TunnelRings; ++r) {
        // The rings narrow with depth and join without a gap. Ring 0 goes from radius 31 at z 0 to
        // radius 30 at z 100, where ring 1 begins; the last one closes to a point at z 3100.
        const float radius = static_cast<float>(TunnelRings - 1 - r);
        const float z0 = 100.0f * r, z1 = z0 + 100.0f;
        // The grey falls from 255 at the mouth to 0 at the far end. A ring's g1 equals the next
        // ring's g0, so no seam shows.
        const uint8_t g0 = static_cast<uint8_t>(255 - 255 * r / 31),
                      g1 = static_cast<uint8_t>(255 - 255 * (r + 1) / 31);
        gl.Begin(GL_TRIANGLE_STRIP);
        // Fifteen segments of 24 degrees make the full circle; the sixteenth pair of points
        // repeats the first position to close the strip.
        for (int s = 0; s <= RingSegments; ++s) {
            const float u = 2.0f * static_cast<float>(s) / RingSegments;
            const float a0 = (24.0f * s + BhSpin + r * BhTwist) * DegreesToRadians;
            // The far edge is turned BhTwist degrees further than the near one, which is just
            // where the next ring starts.
            const float a1 = (24.0f * s + BhSpin + (r + 1) * BhTwist) * DegreesToRadians;
            gl.Color4ub(g0, g0, g0, 255);
            gl.TexCoord2f(u, 2.0f * BhEffect.Phases[r]);
            gl.Vertex3f(std::cos(a0) * (radius + 1.0f), std::sin(a0) * (radius + 1.0f), z0);
            gl.Color4ub(g1, g1, g1, 255);
            gl.TexCoord2f(u, 2.0f * BhEffect.Phases[r + 1]);
            gl.Vertex3f(std::cos(a1) * radius, std::sin(a1) * radius, z1);
        }
        gl.End();
    }
}

// F runs from 0 (far away) to 1 (in place). At 0.5 the picture is turned by half a circle, its
// centre at depth 5204 and its corners at 2704; at 1 both are at 204 and the picture is flat and
// upright.
void DrawBhNewScreen(uint8_t Alpha, float F) {
    const float a = -(1.0f - F) * 360.0f * DegreesToRadians;
    const float centreZ = 204.0f + (1.0f - F) * 10000.0f, cornerZ = 204.0f + (1.0f - F) * 5000.0f;
    const float c = std::cos(a), s = std::sin(a);
    // The camera looks along +z, so +x lies to the left on the screen and the texture's u runs
    // against x. The first corner is repeated to close the fan.
    static const float corners[5][4] = {
        {-40, -30, 1, 1}, {-40, 30, 1, 0}, {40, 30, 0, 0}, {40, -30, 0, 1}, {-40, -30, 1, 1}};
    BindDirectly(TransitionToTexture);
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(255, 255, 255, Alpha);
    gl.TexCoord2f(0.5f, 0.5f);
    gl.Vertex3f(0, 0, centreZ);
    // The corners are fully transparent, so the picture fades from its centre towards the edges.
    gl.Color4ub(255, 255, 255, 0);
    for (const auto &k : corners) {
        gl.TexCoord2f(k[2], k[3]);
        gl.Vertex3f(k[0] * c + k[1] * s, -k[0] * s + k[1] * c, cornerZ);
    }
    gl.End();
}

void DrawBhOldScreen(uint8_t Alpha, int16_t X, int16_t Y, float Scale, float Angle) {
    const float a = Angle * DegreesToRadians, c = std::cos(a), s = std::sin(a);
    static const float corners[4][4] = {{0, 0, 0, 0}, {0, 600, 0, 1}, {800, 600, 1, 1}, {800, 0, 1, 0}};
    BindDirectly(TransitionFromTexture);
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(255, 255, 255, Alpha);
    for (const auto &k : corners) {
        // Scaling and turning are done relative to (X, Y), so that point stays still on the
        // screen. With X = 400, Scale 2 and no turn, the left edge moves from 0 to -400.
        const float dx = (k[0] - X) * Scale, dy = (k[1] - Y) * Scale;
        gl.TexCoord2f(k[2], k[3]);
        gl.Vertex2f(X + dx * c + dy * s, Y - dx * s + dy * c);
    }
    gl.End();
}

void DrawBhEffectFrame(int32_t t) {
    SetupTunnelSpace();
    DrawBhTunnel();
    // In the last 100 steps the menu picture rises and becomes opaque: t = 200 gives alpha 128 and
    // F 0.5, t = 250 gives 255 and 1. Before that it is drawn in its final place with alpha 1,
    // almost invisible.
    if (t > BhDuration - 100)
        DrawBhNewScreen(static_cast<uint8_t>(255 - (BhDuration - t) * 255 / 100),
                        1.0f - static_cast<float>(BhDuration - t) / 100.0f);
    else
        DrawBhNewScreen(1, 1.0f);
    SetupFlatSpace();
    // The old picture is drawn last, over the tunnel, and is gone at t = 150. Halfway, at t = 75,
    // its alpha is 128 and it is turned by 150 degrees.
    if (t < 150) {
        const float f = static_cast<float>(t) / 150.0f;
        DrawBhOldScreen(static_cast<uint8_t>(255 - t * 255 / 150), BhEffect.X, BhEffect.Y,
                        1.0f + EaseInCos(f) * 150.0f, f * 300.0f);
    }
}

void RunBhEffect() {
    SetErrSite(SiteRunBhEffect);
    BhTime = static_cast<int16_t>(std::min<int32_t>(BhTime + FrameTicks, INT16_MAX));
    // One step for each 10 ms that passed, so the tunnel's speed does not depend on the frame
    // rate.
    for (int32_t i = 0; i < FrameTicks; ++i)
        BhEffectStep();
    if (CanDraw()) {
        // A long tick may carry BhTime past the end. At 255 the alpha would come to 267 and wrap
        // round in a byte, so the drawn time stops at 250.
        DrawBhEffectFrame(std::min<int32_t>(BhTime, BhDuration));
        PresentEffectFrame();
    }
    if (BhTime >= BhDuration)
        EndBhEffect();
    MenuAnimValue = 0.0f;
    MenuAnimTarget = 0;
}
