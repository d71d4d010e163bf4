/*
 * Steps the view code on a fixture's hero and checks zoom, visible size, origin, fade and the
 * alpha table. The tests set fields of the player record and globals such as MapUsedRect or
 * FrameTicks, make a call and read the results from the record or from the shared view state.
 * AddHero already leaves a usable view behind, while later changes to the record show after
 * another UpdatePlayerView.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "core/player_view.h"
#include "data/map_prepare.h"
#include "tests/core/play_fixture.h"

TEST(PlayerView, ZoomKeysAndTheWheelStopAtTheViewsLimits) {
    struct Case {
        bool split, wheel, in;
        float limit;
    };
    const Case cases[] = {{false, false, true, 0.5f}, {false, false, false, 0.0f},
                          {true, false, true, 0.2f},  {true, false, false, -0.3f},
                          {false, true, true, 0.5f},  {false, true, false, 0.0f},
                          {true, true, true, 0.2f},   {true, true, false, -0.3f}};
    for (const Case &c : cases) {
        PlayFixture play;
        NetGame = c.split;
        SplitScreen = c.split;
        TPlayerRec &p = play.AddHero(1000, 1000, DeviceKeybOnly);
        p.CreateFlagA = c.split;
        for (int t = 0; t < 200; ++t) {
            // The keys are held; a wheel notch comes every 40 steps.
            p.WheelZoomIn = p.WheelZoomOut = 0;
            // The nested conditional selects one of four flags and sets it. Held keys stay set for
            // the 200 steps, while the wheel gives five notches, at steps 0, 40, 80, 120 and 160,
            // far enough apart for a thirty-step animation to finish.
            if (!c.wheel || t % 40 == 0)
                (c.wheel ? (c.in ? p.WheelZoomIn : p.WheelZoomOut) : (c.in ? p.ZoomInHeld : p.ZoomOutHeld)) =
                    1;
            UpdatePlayerView(0);
            const float lo = c.split ? SplitZoomMin : SingleZoomMin,
                        hi = c.split ? SplitZoomMax : SingleZoomMax;
            // Checked after each step, so an overshoot that settles back later fails too.
            ASSERT_GE(p.ZoomFraction, lo);
            ASSERT_LE(p.ZoomFraction, hi);
        }
        EXPECT_FLOAT_EQ(p.ZoomFraction, c.limit) << c.split << c.wheel << c.in;
        // The view shows (1 - zoom) of the view port.
        const int16_t port = c.split ? SplitViewWidth : GameViewWidth;
        // The product is truncated before the subtraction. A port of 720 at zoom 0.5 shows 360,
        // and a negative zoom shows more than the port's width.
        EXPECT_EQ(p.ViewSize[0], port - static_cast<int32_t>(port * p.ZoomFraction));
    }
}

TEST(PlayerView, AWheelNotchAnimatesTheZoomOverThirtySteps) {
    PlayFixture play;
    TPlayerRec &p = play.AddHero(1000, 1000, DeviceKeybOnly);
    p.WheelZoomIn = 1;
    UpdatePlayerView(0);
    p.WheelZoomIn = 0;
    EXPECT_TRUE(p.ZoomAnimating);
    EXPECT_FLOAT_EQ(p.ZoomTarget, 0.25f);
    // The notch itself was step 1 and this loop runs 28 more, so the zoom is still short of its
    // target after 29. The thirtieth call below lands on it and ends the animation.
    for (int t = 1; t < ZoomAnimSteps - 1; ++t)
        UpdatePlayerView(0);
    EXPECT_GT(p.ZoomFraction, 0.2f);
    EXPECT_LT(p.ZoomFraction, 0.25f);
    UpdatePlayerView(0);
    EXPECT_FALSE(p.ZoomAnimating);
    EXPECT_FLOAT_EQ(p.ZoomFraction, 0.25f);
}

TEST(PlayerView, ATeleportClosesTheViewInAndPansToTheArrival) {
    PlayFixture play;
    TPlayerRec &p = play.AddHero(1000, 1000, DeviceKeybOnly);
    p.Teleporting = 1;
    p.SavedZoom = 0;
    const int32_t from[4] = {1000, 1000, 0, 0}, to[4] = {2000, 1500, 0, 0};
    std::copy(from, from + 4, p.TeleportFrom);
    std::copy(to, to + 4, p.TeleportTo);
    struct Case {
        int32_t t;
        uint16_t fade;
        float zoom;
    };
    // The fade is twice the time. The zoom eases up to 0.8 over the first 50 steps and back over
    // the rest, with the table index t * 255 / 50 within each half: 25 gives 127 and 49 gives 249.
    for (const Case &c :
         {Case{0, 0, 0.0f}, Case{25, 50, 0.8f * EaseTable[127]}, Case{49, 98, 0.8f * EaseTable[249]},
          Case{50, 100, 0.8f}, Case{75, 150, 0.8f * (1 - EaseTable[127])},
          Case{99, 198, 0.8f * (1 - EaseTable[249])}}) {
        p.TeleportTime = c.t;
        UpdatePlayerView(0);
        EXPECT_EQ(p.ViewFade, c.fade) << c.t;
        EXPECT_FLOAT_EQ(p.ZoomFraction, c.zoom) << c.t;
        EXPECT_FALSE(p.ZoomAnimating);
        const int32_t w = 720 - static_cast<int32_t>(720 * p.ZoomFraction);
        // The pan runs over the full 100 steps, so its index differs from the zoom's. The hero's
        // 1000 units of travel are scaled by it and added to the start, then half the view width
        // is taken off.
        const float f = EaseTable[c.t * 255 / 100];
        EXPECT_EQ(p.ViewOrigin[0], static_cast<int32_t>(1000 * f) + 1000 - w / 2) << c.t;
    }
    // At the midpoint the view shows a fifth of the view port.
    p.TeleportTime = 50;
    UpdatePlayerView(0);
    EXPECT_EQ(p.ViewSize[0], 720 - 576);
}

// A position anywhere in 32 bits (as a damaged map or a stray teleport could give) makes a view whose
// 16-bit origin is its true origin wrapped, worked out without overflow (the sanitizer run holds this).
TEST(PlayerView, PositionsAtTheEndsOfTheIntRangeMakeAView) {
    PlayFixture play;
    TPlayerRec &p = play.AddHero(1000, 1000, DeviceKeybOnly);
    for (const auto &[x, y] : {std::pair{INT32_MIN, INT32_MAX}, std::pair{INT32_MAX, INT32_MIN}}) {
        p.X = x;
        p.Y = y;
        p.Teleporting = 0;
        UpdatePlayerView(0);
        // The expected value is worked out in 64 bits, as INT32_MIN minus half a width does not
        // fit 32. The cast then keeps the low 16 bits: with a width of 720, INT32_MIN gives -360
        // and INT32_MAX gives -361.
        EXPECT_EQ(p.ViewOrigin[0], static_cast<int16_t>(static_cast<int64_t>(x) - p.ViewSize[0] / 2));
        EXPECT_EQ(p.ViewOrigin[1], static_cast<int16_t>(static_cast<int64_t>(y) - p.ViewSize[1] / 2 - 30));
        // A teleport between the two ends pans through the whole range.
        p.Teleporting = 1;
        p.TeleportTime = 50;
        const int32_t from[4] = {x, y, 0, 0}, to[4] = {y, x, 0, 0};
        std::copy(from, from + 4, p.TeleportFrom);
        std::copy(to, to + 4, p.TeleportTo);
        UpdatePlayerView(0);
        EXPECT_EQ(p.ViewSize[0], 720 - 576);
    }
}

TEST(PlayerView, ForestViewsStayOnTheUsedMap) {
    PlayFixture play(20, 20, 2);
    // Left, top, right and bottom, set before AddHero because the first two checks read the view
    // it makes. Centred on the hero that view would start at -160, -197, so both coordinates are
    // held at the near edges.
    MapUsedRect[0] = 100, MapUsedRect[1] = 50, MapUsedRect[2] = 1200, MapUsedRect[3] = 1000;
    TPlayerRec &p = play.AddHero(200, 100, DeviceKeybOnly);
    EXPECT_EQ(p.ViewOrigin[0], 100);
    EXPECT_EQ(p.ViewOrigin[1], 50);
    p.X = 1200, p.Y = 1000;
    UpdatePlayerView(0);
    EXPECT_EQ(p.ViewOrigin[0], 1200 - 720);
    EXPECT_EQ(p.ViewOrigin[1], 1000 - 534);
    // On a map narrower than the view the right edge wins.
    MapUsedRect[2] = 500;
    UpdatePlayerView(0);
    // The result, -220, lies left of the used area's start at 100, so the right edge has to be
    // applied after the left one.
    EXPECT_EQ(p.ViewOrigin[0], 500 - 720);
}

TEST(PlayerView, TheFadeReturnsByFiveAStepAndTheAlphaTableFollowsIt) {
    PlayFixture play;
    TPlayerRec &p = play.AddHero(1000, 1000, DeviceKeybOnly);
    p.ViewFade = 240;
    // Two ticks at five each raise 240 to 250. The next call would reach 260 and stops at 255.
    FrameTicks = 2;
    FadeInView(0);
    EXPECT_EQ(p.ViewFade, 250);
    EXPECT_EQ(FadeLevel, 250);
    FadeInView(0);
    EXPECT_EQ(p.ViewFade, 255);
    p.ViewFade = 102;
    SetViewFade(0);
    EXPECT_EQ(AlphaTableLevel, 102);
    EXPECT_EQ(AlphaTable[255], 102);
    // An entry is the level times its index over 255, rounded down: 13056 / 255 gives 51.
    EXPECT_EQ(AlphaTable[128], 102 * 128 / 255);
    AlphaTable[1] = 77; // not rebuilt while the level stays
    SetViewFade(0);
    EXPECT_EQ(AlphaTable[1], 77);
}

TEST(PlayerView, TheViewStateHoldsTheFirstLocalPlayersView) {
    PlayFixture play;
    play.AddHero(1000, 1000, DeviceKeybOnly);
    play.AddHero(3000, 2000, DeviceKeybOnly);
    UpdatePlayerView(1);
    // Although the call was for player 1, the shared state still holds player 0's view.
    // LoadPlayerView is what brings in player 1's.
    EXPECT_EQ(ViewX, 1000 - 360);
    EXPECT_EQ(ViewY, 1000 - 267 - 30);
    EXPECT_EQ(ClipWidth, 719);
    LoadPlayerView(1);
    EXPECT_EQ(ViewX, 3000 - 360);
}
