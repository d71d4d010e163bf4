// The three screen transitions drawn on a real offscreen context from a known picture to another, at their
// first step, halfway and at the end, each compared with a stored picture reduced four times. The source
// is taken as a transition takes the window as shown, the target as the first frame of a new screen is
// captured. Set DUSKVORTH_UPDATE_PICTURES=1 to store them again (full-size frames beside the build as
// transition_<style>_<step>_full.png).
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/game_state.h"
#include "core/window_layout.h"
#include "frontend/transitions.h"
#include "tests/render/gl_window.h"
#include "tests/render/stored_picture.h"

namespace {

// The screen as it was: red and green halves, a white block at the top left.
void DrawSourcePicture() {
    SetMenuProjection();
    gl.Disable(GL_TEXTURE_2D);
    FillRect(0, 0, 400, 600, 200, 40, 40);
    FillRect(400, 0, 800, 600, 40, 160, 60);
    FillRect(40, 40, 200, 140, 255, 255, 255);
}

// The new screen: blue with yellow bands across and a dark block at the bottom right.
void DrawTargetPicture() {
    SetMenuProjection();
    gl.Disable(GL_TEXTURE_2D);
    FillRect(0, 0, 800, 600, 30, 50, 200);
    for (int y = 60; y < 600; y += 150)
        FillRect(0, static_cast<float>(y), 800, static_cast<float>(y + 40), 240, 220, 40);
    FillRect(600, 450, 760, 560, 10, 10, 10);
}

class TransitionPicture : public GlWindowTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        InitEaseTable();
        ScreenWidth = 800;
        ScreenHeight = 600;
        NetGame = SplitScreen = 0;
        DrawSourcePicture();
        StartTransition();
        DrawTargetPicture();
        CaptureScreenTexture();
        TransitionDirection = 1;
    }
    void TearDown() override {
        DeleteTransitionTextures();
        TransitionActive = 0;
        GlWindowTest::TearDown();
    }
};

} // namespace

TEST_P(TransitionPicture, AtItsStep) {
    void (*const draw[3])() = {DrawSpinTransition, DrawStarTransition, DrawDepthTransition};
    const char *const names[3] = {"spin", "star", "depth"};
    const auto [style, step] = GetParam();
    TransitionProgress = step;
    draw[style]();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    ExpectBackBufferMatchesStored("transition_" + std::string(names[style]) + "_" + std::to_string(step), 800,
                                  600, 4, 200, 2.0);
}

INSTANTIATE_TEST_SUITE_P(StylesAtStartMiddleAndEnd, TransitionPicture,
                         ::testing::Values(std::pair{0, 1}, std::pair{0, 50}, std::pair{0, 100},
                                           std::pair{1, 1}, std::pair{1, 50}, std::pair{1, 100},
                                           std::pair{2, 1}, std::pair{2, 50}, std::pair{2, 100}));
