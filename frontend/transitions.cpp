/*
 * Blends a source picture into a target picture over TransitionSteps steps, in one of three
 * styles. A start operation fills the source texture, with the window or with black, resets the
 * progress and picks the style. RunTransition is then called once per frame: it advances the
 * progress, draws the style and presents the frame. The target comes from CaptureScreenTexture, or
 * is made black by StartOutroTransition, and has to exist before the first drawn frame. The last
 * step deletes both textures and may play the outro video.
 */
#include "frontend/transitions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/main_loop.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/window_layout.h"
#include "data/screenshots.h"
#include "frontend/current_save.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "render/draw_record.h"
#include "render/gl_context.h"

uint32_t TransitionFromTexture = 0;
uint32_t TransitionToTexture = 0;
int32_t TransitionProgress = 0;
// -1 until the first transition, which draws its style at random; later ones continue from the
// value kept here.
int32_t TransitionStyle = -1;
int16_t TransitionDirection = 1;
uint8_t PlayOutroAfterTransition = 0;
// 0 until PresentEffectFrame has recorded a buffer; CaptureScreenTexture then reads from the
// recorded one.
int32_t CaptureReadBuffer = 0;

namespace {

constexpr int32_t SiteRunTransition = 7140;
constexpr int32_t SiteCaptureScreenTexture = 7141;
constexpr GLenum DrawBufferQuery = 0x0C01; // GL_DRAW_BUFFER
constexpr int BlackPictureSide = 64;
constexpr float Pi = 3.14159265358979f;

void DeleteTexture(uint32_t &texture) {
    // Without a context the name is kept, so a later call can still delete the texture.
    if (texture != 0 && CanDraw()) {
        GLuint name = texture;
        gl.DeleteTextures(1, &name);
        texture = 0;
    }
    // Deleting a bound texture also unbinds it, so the remembered binding no longer holds.
    BoundTexture = -1;
}

// The window as shown becomes the source.
void GrabSource() {
    DeleteTexture(TransitionFromTexture);
    if (CanDraw())
        CaptureWindow(0, TransitionFromTexture);
}

// The start shared by the three start operations: the style is the next in turn.
void BeginTransition() {
    OneStepNext = 1;
    TransitionActive = 1;
    TransitionProgress = 0;
    // The styles rotate 0, 1, 2, 0: after style 2 the sum is 3, which wraps below.
    TransitionStyle = TransitionStyle < 0 ? Random(3) : TransitionStyle + 1;
    if (TransitionStyle >= 3)
        TransitionStyle = 0;
    // The forced style is stored too, so the next transition outside this case continues with
    // style 0.
    if (NetGame && SplitScreen)
        TransitionStyle = 2;
    TransitionDirection = Random(2) == 0 ? -1 : 1;
}

void PlayTransitionSound() {
    const int32_t sound = TransitionStyle == 2 ? EffectSounds.FadeEff02 : EffectSounds.FadeEff01;
    if (InMenu)
        PlayMenuSound(sound, SoundClassMapEffect, false, 100, 100, 15.0f, 15.0f, 0, 0, 0, true, true, 0);
    else
        PlaySound3D(sound, SoundClassMapEffect, false, 100, 100, 15.0f, 15.0f, 0, 0, 0, true, true, 0, 0);
}

// Maps the progress to an index 0..255 of the easing table; the clamp keeps the lookup inside it.
float Eased(int32_t p) {
    return EaseTable[std::clamp(p * 255 / TransitionSteps, 0, 255)];
}

// Linear, unlike the eased geometry: it reaches 255 exactly at the last step, when the target
// hides the source beneath it.
uint8_t TargetAlpha(int32_t p) {
    return static_cast<uint8_t>(std::clamp(p * 255 / TransitionSteps, 0, 255));
}

void BindPicture(uint32_t texture) {
    gl.BindTexture(GL_TEXTURE_2D, texture);
}

// X and Y are in the 800 x 600 picture space, U and V are texture coordinates from 0 to 1.
struct TFanVertex {
    float X, Y, U, V;
};

void EmitFan(const TFanVertex *v, int n, uint8_t alpha) {
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(255, 255, 255, alpha);
    for (int i = 0; i < n; ++i) {
        gl.TexCoord2f(v[i].U, v[i].V);
        gl.Vertex2f(v[i].X, v[i].Y);
    }
    gl.End();
}

void SetDithering() {
    if (GameConfig.Dithering)
        gl.Enable(GL_DITHER);
    else
        gl.Disable(GL_DITHER);
}

// Modulation lets the vertex alpha fade a picture. With the depth test off, drawing order decides
// what is on top, so the styles draw the source first and the target after it.
void SetEffectBlending() {
    gl.Enable(GL_TEXTURE_2D);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Disable(GL_DEPTH_TEST);
}

void ClearToBlack() {
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

// The depth at which the 800 x 600 picture just fills the view.
constexpr float FillDepth = 1139.0f;

// A picture as a funnel: its centre at depth centreZ, its corners at cornerZ.
void EmitDepthFan(float centreZ, float cornerZ, uint8_t centreAlpha, uint8_t cornerAlpha) {
    // The first corner is repeated at the end to close the fan around its centre.
    static const float corners[5][4] = {
        {0, 0, 0, 0}, {0, 600, 0, 1}, {800, 600, 1, 1}, {800, 0, 1, 0}, {0, 0, 0, 0}};
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(255, 255, 255, centreAlpha);
    gl.TexCoord2f(0.5f, 0.5f);
    gl.Vertex3f(400.0f, 300.0f, centreZ);
    // The colour applies to the vertices after it, so alpha runs smoothly from the centre's value
    // to the corners'.
    gl.Color4ub(255, 255, 255, cornerAlpha);
    for (const auto &c : corners) {
        gl.TexCoord2f(c[2], c[3]);
        gl.Vertex3f(c[0], c[1], cornerZ);
    }
    gl.End();
}

void DrawTransitionStyle() {
    switch (TransitionStyle) {
    case 0:
        DrawSpinTransition();
        break;
    case 1:
        DrawStarTransition();
        break;
    case 2:
        DrawDepthTransition();
        break;
    default:
        break;
    }
}

} // namespace

// Leaves the target texture alone; only the source is taken here.
void StartTransition() {
    PlayOutroAfterTransition = 0;
    GrabSource();
    BeginTransition();
}

void StartTransitionFromBlack() {
    PlayOutroAfterTransition = 0;
    ClearTransitionTexture(TransitionFromTexture);
    BeginTransition();
}

void StartOutroTransition() {
    PlayOutroAfterTransition = 1;
    // The black target is made here, so this start needs no CaptureScreenTexture.
    ClearTransitionTexture(TransitionToTexture);
    GrabSource();
    BeginTransition();
}

void CaptureScreenTexture() {
    SetErrSite(SiteCaptureScreenTexture);
    // The old texture goes first, because the upload below overwrites its name and it could no
    // longer be deleted.
    DeleteTexture(TransitionToTexture);
    if (!CanDraw())
        return;
    // Before any effect frame recorded its buffer, the frame is read from the back buffer.
    const uint32_t buffer = CaptureReadBuffer != 0 ? static_cast<uint32_t>(CaptureReadBuffer) : GL_BACK;
    TransitionToTexture = UploadCaptureTexture(
        ResampleCapture(ReadBackBufferTopLeft(ScreenWidth, ScreenHeight, buffer), ScreenWidth, ScreenHeight));
}

void ClearTransitionTexture(uint32_t &Texture) {
    DeleteTexture(Texture);
    if (!CanDraw())
        return;
    // 64 x 64 x 3 = 12288 zero bytes, a black RGB picture; texture coordinates 0 to 1 stretch it
    // over the whole view.
    Texture = UploadCaptureTexture(std::vector<uint8_t>(BlackPictureSide * BlackPictureSide * 3, 0));
}

void DeleteTransitionTextures() {
    DeleteTexture(TransitionFromTexture);
    DeleteTexture(TransitionToTexture);
}

void SetupEffect2D() {
    gl.Viewport(0, 0, ScreenWidth, ScreenHeight);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    // Top is 0 and bottom 600, so y grows downwards and the effects use the same coordinates at
    // any window size.
    gl.Ortho(0, 800, 600, 0, 0, 1000);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    SetDithering();
    SetEffectBlending();
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_GREATER, 0.0f);
    ClearToBlack();
}

void SetEffectFrustum(int32_t Width, int32_t Height) {
    // For 800 x 600 this is 0.375, giving a half height of 0.1125 to a half width of 0.15, the
    // same 4:3 shape; a zero width falls back to it.
    const double r = Width != 0 ? static_cast<double>(Height) / Width / 2.0 : 0.375;
    // With the eye at z -1000, a picture at FillDepth is 2139 away, where the half view is 2139 x
    // 0.15 / 0.8, about 401 wide, against the picture's 400.
    gl.Frustum(-0.15, 0.15, -0.3 * r, 0.3 * r, 0.8, 100000.0);
}

// Multiplies a viewing transform onto the current matrix, so the caller loads the identity first.
// The up vector must not be parallel to the line of sight, or the side vector becomes zero.
void MultLookAt(float EyeX, float EyeY, float EyeZ, float CentreX, float CentreY, float CentreZ, float UpX,
                float UpY, float UpZ) {
    auto normalise = [](float v[3]) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l > 0.0f)
            for (int i = 0; i < 3; ++i)
                v[i] /= l;
    };
    float f[3] = {CentreX - EyeX, CentreY - EyeY, CentreZ - EyeZ};
    normalise(f);
    float up[3] = {UpX, UpY, UpZ};
    // The side vector is forward x up. For SetupEffect3D, f is (0, 0, 1) and up (0, -1, 0), which
    // gives s = (1, 0, 0) and u = (0, -1, 0).
    float s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    normalise(s);
    const float u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    // Column-major: the rows of the rotation are s, u and -f.
    const GLfloat m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
    gl.MultMatrixf(m);
    // Multiplied in after the rotation, so it acts on the vertices first and moves the eye to the
    // origin before they turn.
    gl.Translatef(-EyeX, -EyeY, -EyeZ);
}

void SetupEffect3D() {
    gl.Viewport(0, 0, ScreenWidth, ScreenHeight);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    SetEffectFrustum(800, 600);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    // x grows to the right and y downwards, as in the 2-D space.
    MultLookAt(400, 300, -1000, 400, 300, 0, 0, -1, 0);
    SetDithering();
    SetEffectBlending();
    ClearToBlack();
}

void PresentEffectFrame() {
    gl.Finish();
    // The buffer is queried before the swap, while it is still the one this frame was drawn to;
    // GL_BACK stands if the query writes nothing.
    GLint buffer = GL_BACK;
    gl.GetIntegerv(DrawBufferQuery, &buffer);
    CaptureReadBuffer = buffer;
    SwapGameWindow();
    CoverDrawRecord();
}

void DrawSpinTransition() {
    SetupEffect2D();
    const int32_t p = TransitionProgress;
    const float e = Eased(p);
    // The scale rises from 1 to 11 at e = 0.5 and falls back to 1, so the picture fills the view
    // again at the end.
    const float s = (e > 0.5f ? 1.0f - e : e) * 20.0f + 1.0f;
    // Two full turns over the effect: e = 0.25 gives 180 degrees at scale 6, and e = 1 gives 720
    // degrees, upright again.
    const float a = e * 360.0f * 2.0f * static_cast<float>(TransitionDirection) * Pi / 180.0f;
    const float c = std::cos(a), sn = std::sin(a);
    TFanVertex v[4] = {{0, 0, 0, 0}, {0, 600, 0, 1}, {800, 600, 1, 1}, {800, 0, 1, 0}};
    // Scales and rotates about the centre (400, 300). Both pictures use the same moved corners, so
    // they stay aligned while the target fades in.
    for (TFanVertex &k : v) {
        const float dx = (k.X - 400.0f) * s, dy = (k.Y - 300.0f) * s;
        k.X = 400.0f + dx * c + dy * sn;
        k.Y = 300.0f - dx * sn + dy * c;
    }
    BindPicture(TransitionFromTexture);
    EmitFan(v, 4, 255);
    BindPicture(TransitionToTexture);
    EmitFan(v, 4, TargetAlpha(p));
}

void DrawStarTransition() {
    SetupEffect2D();
    // The ring of 140 border points, clockwise from the top-left corner, 20 units apart.
    static const std::vector<TFanVertex> ring = [] {
        std::vector<TFanVertex> r;
        // The loop bounds count each corner once: 41 + 30 + 40 + 29 = 140 points.
        for (int k = 0; k <= 40; ++k)
            r.push_back({20.0f * k, 0, k / 40.0f, 0});
        for (int k = 1; k <= 30; ++k)
            r.push_back({800, 20.0f * k, 1, k / 30.0f});
        for (int k = 39; k >= 0; --k)
            r.push_back({20.0f * k, 600, k / 40.0f, 1});
        for (int k = 29; k >= 1; --k)
            r.push_back({0, 20.0f * k, 0, k / 30.0f});
        return r;
    }();
    const float e = Eased(TransitionProgress);
    // Builds a fan whose even ring points are moved to f times their distance from the centre
    // while the odd ones stay on the border. At f = 0 each triangle has no area, at f = 1 the fan
    // is the full picture, and above 1 the spikes reach outside the view.
    auto star = [&](float f) {
        std::vector<TFanVertex> fan;
        fan.reserve(ring.size() + 2);
        fan.push_back({400, 300, 0.5f, 0.5f});
        for (size_t i = 0; i < ring.size(); ++i) {
            TFanVertex k = ring[i];
            // 140 is even, so the alternation also holds where the ring closes. The corners, at 0,
            // 40, 70 and 110, are among the moving points.
            if (i % 2 == 0) {
                k.X = 400.0f + (k.X - 400.0f) * f;
                k.Y = 300.0f + (k.Y - 300.0f) * f;
            }
            fan.push_back(k);
        }
        // Repeats the first ring point, after the hub at index 0, to close the star.
        fan.push_back(fan[1]);
        return fan;
    };
    // From 1 to 3: the source's spikes stretch outwards while the target's grow from the centre.
    const std::vector<TFanVertex> source = star(1.0f + 2.0f * e);
    BindPicture(TransitionFromTexture);
    EmitFan(source.data(), static_cast<int>(source.size()), 255);
    const std::vector<TFanVertex> target = star(e);
    BindPicture(TransitionToTexture);
    EmitFan(target.data(), static_cast<int>(target.size()), TargetAlpha(TransitionProgress));
}

void DrawDepthTransition() {
    SetupEffect3D();
    const int32_t p = TransitionProgress;
    float cornerZ = FillDepth;
    float offset = 50000.0f;
    // In the first half the corners stay at FillDepth and only the centre recedes, which turns the
    // flat picture into a funnel.
    if (p < 50)
        offset = EaseTable[std::clamp(p * 255 / 50, 0, 255)] * 50000.0f;
    // In the second half the whole funnel moves towards the eye, and its corners pass behind it.
    if (p > 50)
        cornerZ = FillDepth - EaseTable[std::clamp((p - 50) * 255 / 50, 0, 255)] * 50000.0f;
    BindPicture(TransitionFromTexture);
    EmitDepthFan(cornerZ + offset, cornerZ, 255, 255);
    if (p > 50) {
        const uint8_t alpha = static_cast<uint8_t>(std::clamp((p - 50) * 255 / 50, 0, 255));
        // The target is flat and approaches as its centre fades in: p = 75 gives z = 26139 and
        // alpha 127, p = 100 gives FillDepth and 255.
        const float z = FillDepth + static_cast<float>(100 - p) * 1000.0f;
        BindPicture(TransitionToTexture);
        EmitDepthFan(z, z, alpha, 0);
    }
}

void RunTransition() {
    SetErrSite(SiteRunTransition);
    StepAccumulator = 0;
    if (TransitionProgress == 0)
        PlayTransitionSound();
    // The cap makes the last frame land exactly on TransitionSteps, however many ticks it took.
    TransitionProgress = std::min(TransitionProgress + FrameTicks, TransitionSteps);
    TransitionActive = TransitionProgress < TransitionSteps ? 1 : 0;
    // The styles bind their textures directly, without updating this record, so it is reset.
    BoundTexture = -1;
    // Without a GL context (tests of the menus) the transition only counts its steps.
    if (CanDraw()) {
        DrawTransitionStyle();
        PresentEffectFrame();
    }
    if (TransitionActive)
        return;
    DeleteTransitionTextures();
    // In a network game the video is skipped and the flag stays set until the next start operation
    // writes it.
    if (!NetGame && PlayOutroAfterTransition) {
        PlayOutroAfterTransition = 0;
        // The clamp keeps the video number within 6..12; hero 3 plays video 8.
        CurrentSave.Hero = static_cast<uint8_t>(std::clamp<int>(CurrentSave.Hero, 1, 7));
        TickCalls.PlayVideo(static_cast<uint16_t>(CurrentSave.Hero + 5));
    }
}
