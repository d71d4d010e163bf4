// The transitions' run without a GL context: the style taken in turn, the steps a tick counts, the end
// that frees both pictures, and the hero's ending video after a finished campaign.
#include "tests/support/game_state_test.h"
#include <gtest/gtest.h>

#include <vector>

#include "core/game_state.h"
#include "core/main_loop.h"
#include "core/random.h"
#include "frontend/current_save.h"
#include "frontend/transitions.h"
#include "platform/gl.h"
#include "render/draw_record.h"

namespace {

std::vector<int> VideosPlayed;
// Stands in for the player behind TickCalls.PlayVideo, so a test sees which number was asked for,
// and in what order.
void RecordVideo(uint16_t number) {
    VideosPlayed.push_back(number);
}

class TransitionRun : public GameStateTest {
protected:
    void SetUp() override {
        FillGlTableWithNoOps(gl);
        DrawWithoutContext = true;
        // Texture names that count up, so that a picture can be told from none.
        gl.GenTextures = [](GLsizei n, GLuint *names) {
            // Counting starts at 1 because GL keeps 0 for no texture, which is what the tests
            // compare against.
            static GLuint next = 1;
            for (GLsizei i = 0; i < n; ++i)
                names[i] = next++;
        };
        TickCalls.PlayVideo = &RecordVideo;
        VideosPlayed.clear();
        NetGame = SplitScreen = InMenu = 0;
        // -1 lies outside the styles 0 to 2, so the range check after the first start fails if no
        // style was chosen.
        TransitionStyle = -1;
    }
    // The pictures are globals that outlive the fixture, and a test may stop with its transition
    // still running.
    void TearDown() override { DeleteTransitionTextures(); }
};

TEST_F(TransitionRun, StylesTakeTurnsFromARandomStartAndANetworkSplitScreenAlwaysFallsIntoTheDepth) {
    RandSeed = 12345;
    StartTransition();
    const int first = TransitionStyle;
    ASSERT_GE(first, 0);
    ASSERT_LE(first, 2);
    EXPECT_TRUE(TransitionDirection == 1 || TransitionDirection == -1);
    EXPECT_EQ(TransitionActive, 1);
    EXPECT_EQ(OneStepNext, 1);
    // Four starts pass the wrap wherever the turn began: from 2 the styles are 0, 1, 2, 0.
    for (int i = 1; i <= 4; ++i) {
        StartTransitionFromBlack();
        EXPECT_EQ(TransitionStyle, (first + i) % 3);
        EXPECT_EQ(TransitionProgress, 0);
    }
    NetGame = SplitScreen = 1;
    for (int i = 0; i < 3; ++i) {
        StartTransition();
        EXPECT_EQ(TransitionStyle, 2);
    }
}

TEST_F(TransitionRun, TicksCountTheirStepsAndTheLastStepFreesBothPictures) {
    StartTransition();
    CaptureScreenTexture();
    // Without these checks the zeros expected at the end would also hold for pictures that were
    // never made.
    ASSERT_NE(TransitionFromTexture, 0u);
    ASSERT_NE(TransitionToTexture, 0u);
    struct {
        int32_t ticks;
        int32_t progress;
        uint8_t active;
    } const steps[] = {{1, 1, 1}, {0, 1, 1}, {48, 49, 1}, {50, 99, 1}, {90, 100, 0}};
    for (const auto &s : steps) {
        FrameTicks = s.ticks;
        RunTransition();
        EXPECT_EQ(TransitionProgress, s.progress) << s.ticks;
        EXPECT_EQ(TransitionActive, s.active) << s.ticks;
    }
    EXPECT_EQ(TransitionFromTexture, 0u);
    EXPECT_EQ(TransitionToTexture, 0u);
    EXPECT_TRUE(VideosPlayed.empty());
}

TEST_F(TransitionRun, AnOutroPlaysTheHerosEndingVideoWithTheClassKeptInRange) {
    struct {
        uint8_t hero, stored;
        uint8_t net;
        int video;
    } const cases[] = {{0, 1, 0, 6}, {3, 3, 0, 8}, {7, 7, 0, 12}, {9, 7, 0, 12}, {3, 3, 1, -1}};
    for (const auto &c : cases) {
        VideosPlayed.clear();
        CurrentSave.Hero = c.hero;
        NetGame = c.net;
        StartOutroTransition();
        ASSERT_NE(TransitionToTexture, 0u) << "the target is black from the start";
        // More than the 100 steps of a transition, so a single run reaches its end.
        FrameTicks = 200;
        RunTransition();
        EXPECT_EQ(TransitionActive, 0);
        EXPECT_EQ(VideosPlayed, c.video < 0 ? std::vector<int>{} : std::vector<int>{c.video}) << int(c.hero);
        if (c.video >= 0) {
            EXPECT_EQ(CurrentSave.Hero, c.stored);
        }
    }
}

} // namespace
