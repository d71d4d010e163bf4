/*
 * Plays a timed two-picture sequence and then hands over to the main menu. StartLogos must come
 * first: it loads the pictures and resets the time that RunLogos moves on at each call. LogoTime
 * alone decides what is shown: DrawLogos picks the picture and the mask phase from it, and
 * ComputeLogoGrid fills LogoGrid just before DrawLogoGrid reads it. Whether the time runs out or
 * SkipLogos pushes it past the end, RunLogos calls EndLogos, which frees the pictures and starts
 * the menu.
 */
#include "frontend/logos.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/main_loop.h"
#include "core/pointer_spaces.h"
#include "core/settings.h"
#include "core/window_layout.h"
#include "data/graphics_files.h"
#include "data/graphics_sets.h"
#include "data/texture_list.h"
#include "data/world_graphics.h"
#include "frontend/menu.h"
#include "frontend/transitions.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "render/draw_record.h"
#include "render/gl_context.h"

int32_t LogoTime = 0;
float LogoClock = 0.0f;
float LogoSpeed = 1.5f;
int32_t LogosSoundHandle = -1;
TLogoNode LogoGrid[LogoGridColumns][LogoGridRows];

namespace {

constexpr int32_t SiteRunLogos = 7150;
constexpr int32_t SiteEndLogos = 7151;
constexpr float DegreesToRadians = 3.14159265f / 180.0f;

// f limited to 0..1, as an alpha byte rounded towards zero.
int32_t AlphaOf(float f) {
    return static_cast<int32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f);
}

void ShowEffectFrame() {
    if (CanDraw())
        PresentEffectFrame();
}

} // namespace

void StartLogos() {
    LoadFrameSet("Logos", SetLogos, 0, PakGraphics);
    TextureList.LoadTextures("Logos", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
    LogoTime = 0;
    LogoClock = 0.0f;
    LogosRunning = 1;
}

void SkipLogos() {
    // Any value from LogoEndTime up would do. RunLogos tests it before working LogoTime out again
    // from LogoClock, which would otherwise undo the skip.
    LogoTime = 1000000;
}

void RunLogos() {
    SetErrSite(SiteRunLogos);
    if (LogoTime >= LogoEndTime) {
        // Skipped: one black frame, the sound stopped, then the menu.
        if (CanDraw()) {
            SetupEffect2D();
            ShowEffectFrame();
        }
        StopSound(LogosSoundHandle);
        EndLogos();
        return;
    }
    if (LogoTime == 0)
        LogosSoundHandle = PlayMenuSound(MenuSounds.Logos, SoundClassAmbience, false, 100, 100, 0, 0, 0, 0, 0,
                                         true, true, 0);
    // The clock keeps the fraction that LogoTime drops: at speed 1.5, single ticks give 1.5, 3.0,
    // 4.5 and so times 1, 3, 4. Adding to the whole number instead would lose half a unit on such
    // steps.
    LogoClock += static_cast<float>(FrameTicks) * LogoSpeed;
    LogoTime = std::min(static_cast<int32_t>(LogoClock), LogoEndTime);
    if (CanDraw()) {
        SetupEffect2D();
        DrawLogos();
        ShowEffectFrame();
    }
    if (LogoTime >= LogoEndTime)
        EndLogos();
}

void EndLogos() {
    SetErrSite(SiteEndLogos);
    LogosRunning = 0;
    if (CanDraw())
        FreeSetTextures(SetLogos);
    // The set's frames hold the texture names, so the textures are freed before the set.
    FreeGraphicsSet(SetLogos);
    OneStepNext = 1;
    // Writing the settings stores "ESC_Logos" as 1: from the next run on Esc skips the logos.
    LoadGameIni();
    SaveGameIni();
    // The pointer to the middle of the menus.
    int x = 400, y = 300;
    MenuToWindow(x, y);
    WarpMouse(x, y);
    TransitionStyle = 0;
    StartTransitionFromBlack();
    MenuNeedsInit = 1;
    TickCalls.MenuFrame();
}

void DrawLogos() {
    if (LogoTime > 0) {
        if (LogoTime < 670)
            DrawLogoFrame(SetLogos, 0, 400, 290, 255, 255, 255, 255, true);
        else
            DrawLogoFrame(SetLogos, 1, 400, 300, 255, 255, 255, 255, true);
    }
    int32_t phase = 3, start = 1040;
    if (LogoTime < 370)
        phase = 0, start = 0;
    else if (LogoTime < 670)
        phase = 1, start = 370;
    else if (LogoTime < 1040)
        phase = 2, start = 670;
    // Local time stops at 300 because the first three patterns have settled by then (at 220, 280
    // and 250). Phase 1 is fully black from LogoTime 650, which hides the change of picture at
    // 670.
    DrawLogoGrid(std::min(LogoTime - start, 300), phase);
}

void DrawLogoFrame(int16_t Set, int16_t Frame, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                   uint8_t Alpha, bool Centred) {
    const TFrameRec *f = GetFrame(Set, Frame);
    if (f == nullptr)
        return;
    int32_t x = X, y = Y;
    if (Centred) {
        x -= f->Width / 2;
        y -= f->Height / 2;
    }
    // BoundTexture mirrors GL's binding to spare needless binds, so both change together. The bind
    // has to stay outside Begin and End, where GL refuses it.
    if (BoundTexture != static_cast<int32_t>(f->Texture)) {
        gl.BindTexture(GL_TEXTURE_2D, f->Texture);
        BoundTexture = static_cast<int32_t>(f->Texture);
    }
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(Red, Green, Blue, Alpha);
    gl.TexCoord2f(f->U0, f->V0);
    gl.Vertex2f(static_cast<float>(x), static_cast<float>(y));
    gl.TexCoord2f(f->U1, f->V0);
    gl.Vertex2f(static_cast<float>(x + f->Width), static_cast<float>(y));
    gl.TexCoord2f(f->U1, f->V1);
    gl.Vertex2f(static_cast<float>(x + f->Width), static_cast<float>(y + f->Height));
    gl.TexCoord2f(f->U0, f->V1);
    gl.Vertex2f(static_cast<float>(x), static_cast<float>(y + f->Height));
    gl.End();
}

void ComputeLogoGrid(int32_t LocalTime, int32_t Phase) {
    const float l = static_cast<float>(LocalTime);
    for (int32_t i = 0; i < LogoGridRows; ++i)
        for (int32_t j = 0; j < LogoGridColumns; ++j) {
            TLogoNode &n = LogoGrid[j][i];
            // Each row sits 8 further right than the one above, which slants the mask; the sine
            // bends it by up to 30. Node j = 2, i = 2 has an angle of 90 degrees and lands at X
            // 113, Y 277.
            n.X = 49.0f + 24.0f * j + 8.0f * i;
            n.Y = 207.0f + 30.0f * std::sin((20.0f * j + 25.0f * i) * DegreesToRadians) + 20.0f * i;
            switch (Phase) {
            case 0:
                // Uncovers from the top row down: row 10 starts at 120 and is clear at 220. At
                // time 50 row 0 has 255 - 127 = 128.
                n.Alpha = 255 - AlphaOf((l - 12.0f * i) / 100.0f);
                break;
            case 1:
                // Covers from the middle node outwards; the corners wait 100 + 40 + 90 = 230 and
                // are black at 280.
                n.Alpha = AlphaOf((l - 100.0f - (8.0f * std::abs(i - 5) + 6.0f * std::abs(j - 15))) / 50.0f);
                break;
            case 2:
                // Uncovers from the middle row towards the top and bottom rows, which clear
                // between 150 and 250.
                n.Alpha = 255 - AlphaOf((l - 50.0f - 20.0f * std::abs(i - 5)) / 100.0f);
                break;
            default:
                // Covers diagonally from the first node, where i + j is 0 and the fade runs from
                // 50 to 150.
                n.Alpha = AlphaOf((l - 50.0f - 4.0f * (i + j)) / 100.0f);
                break;
            }
        }
}

void DrawLogoGrid(int32_t LocalTime, int32_t Phase) {
    // With texturing off, the mask takes its plain black from the vertex colours rather than from
    // the picture bound last.
    gl.Disable(GL_TEXTURE_2D);
    ComputeLogoGrid(LocalTime, Phase);
    // Each strip joins a row to the one above it, hence the start at 1: 11 rows give 10 strips.
    for (int32_t i = 1; i < LogoGridRows; ++i) {
        gl.Begin(GL_TRIANGLE_STRIP);
        for (int32_t j = 0; j < LogoGridColumns; ++j)
            for (int32_t row : {i - 1, i}) {
                const TLogoNode &n = LogoGrid[j][row];
                gl.Color4ub(0, 0, 0, static_cast<uint8_t>(n.Alpha));
                gl.Vertex2f(n.X, n.Y);
            }
        gl.End();
    }
    // The next sprite turns texturing on again for itself.
    gl.Enable(GL_TEXTURE_2D);
}
