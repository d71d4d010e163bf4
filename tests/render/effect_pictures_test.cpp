// The logo screens at a few times and the end-of-level effect at a few steps, drawn with the demo data on a
// real offscreen context and compared with stored pictures reduced four times. The effect goes from a known
// picture (the last game frame) to another (the first menu frame). Set DUSKVORTH_UPDATE_PICTURES=1 to store
// them again (full-size frames beside the build as <name>_full.png).
#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "data/paks.h"
#include "data/world_graphics.h"
#include "frontend/end_level_effect.h"
#include "frontend/logos.h"
#include "frontend/transitions.h"
#include "tests/render/gl_window.h"
#include "tests/render/stored_picture.h"
#include "tests/support/demo_play.h"
#include "tests/support/temp_dir.h"

namespace {

class EffectPicture : public GlWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        StartDemoMenus(dir.File("game.ini"));
        ScreenWidth = 800;
        ScreenHeight = 600;
    }
    void TearDown() override {
        DeleteTransitionTextures();
        LogosRunning = BhEffectRunning = 0;
        FreeGraphicsSet(SetLogos);
        EndDemoMenus();
        GlWindowTest::TearDown();
    }
    void Check(const std::string &name) {
        ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        ExpectBackBufferMatchesStored(name, 800, 600, 4, 200, 2.0);
    }
    TempDir dir;
};

class LogoPicture : public EffectPicture {};
class EndEffectPicture : public EffectPicture {};

} // namespace

TEST_P(LogoPicture, AtItsTime) {
    StartLogos();
    LogoTime = GetParam();
    SetupEffect2D();
    DrawLogos();
    Check("logos_" + std::to_string(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(FourPhases, LogoPicture, ::testing::Values(150, 520, 800, 1200));

TEST_P(EndEffectPicture, AtItsStep) {
    // The last game frame: a green field with a red hero point at (300, 200); the first menu frame: blue
    // with a yellow band.
    SetMenuProjection();
    gl.Disable(GL_TEXTURE_2D);
    FillRect(0, 0, 800, 600, 40, 140, 60);
    FillRect(290, 170, 310, 200, 220, 40, 40);
    BhSpin = 0.0f;
    SetupBhEffect(300, 200);
    SetMenuProjection();
    gl.Disable(GL_TEXTURE_2D);
    FillRect(0, 0, 800, 600, 30, 50, 200);
    FillRect(0, 260, 800, 340, 240, 220, 40);
    CaptureScreenTexture();
    DrawBhEffectFrame(GetParam());
    Check("end_effect_" + std::to_string(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(OldPictureTunnelAndNewPicture, EndEffectPicture,
                         ::testing::Values(0, 75, 150, 200, 250));
