/*
 * Tests the cloud of coloured points made from a figure's frame, and the lightning bolts of a
 * hero's spell. The cloud tests build it from a frame, move and fade it by ticks, then write it
 * into a pixel buffer; after the first test the points are written by hand, so results can be
 * worked out exactly. The bolt tests aim single bolts, then run a whole spell on a global player
 * record from a network event.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "render/gl_context.h"
#include "tests/support/game_state_test.h"
#include "tests/support/graphics_fixture.h"
#include "world/pixel_cloud.h"

namespace {

// A three-pixel paletted frame: two pixels in row 250 (heights 10 and 0), one in row 251 (height 3).
struct TinyFrame {
    TPaletteBytes palette{};
    std::unique_ptr<TFrameRec> frame;
    TinyFrame() {
        for (int i = 0; i < 256; ++i) {
            palette[4 * i] = static_cast<uint8_t>(i);
            // The cast wraps for i above 127; the entries drawn below (10, 20, 30) give green 20,
            // 40 and 60.
            palette[4 * i + 1] = static_cast<uint8_t>(2 * i);
            palette[4 * i + 2] = 200;
        }
        TFrameCanvas c(8, 8, 250, 248);
        c.Set(254, 250, TInk::Paletted(10, 10, 255));
        c.Set(255, 250, TInk::Paletted(20, 0, 128));
        c.Set(254, 251, TInk::Paletted(30, 3, 255));
        frame = FrameFromCanvas(c, false, palette.data());
    }
};

TPixelCloud CloudOf(std::vector<TPixelPoint> points) {
    TPixelCloud c;
    // Read the size before the move below, which may leave the argument empty.
    c.Count = static_cast<int32_t>(points.size());
    c.Capacity = c.Count;
    c.Points = std::move(points);
    return c;
}

class CloudTest : public GameStateTest {
protected:
    void SetUp() override {
        // One step per tick unless a test sets its own; the fixed seed makes the random speeds and
        // drifts repeatable.
        FrameTicks = 1;
        RandSeed = 9;
    }
};

TEST_F(CloudTest, EveryPixelBecomesAPointWhereItWasDrawn) {
    TinyFrame tiny;
    TPixelCloud cloud;
    InitPixelCloud(cloud, tiny.frame.get());
    ASSERT_EQ(cloud.Count, 3);
    EXPECT_EQ(cloud.Capacity, PixelCloudStartCapacity);
    // Positions count from (256, 256) on the canvas: pixel (254, 250) of height 10 gives X = 254 -
    // 256 = -2, Z = 10 and Y = 250 - 256 + 10 = 4. Y - Z is then -6, its drawn row.
    const struct {
        float X, Y, Z;
        uint8_t Red, Green, Alpha;
    } want[] = {{-2, 4, 10, 10, 20, 255}, {-1, -6, 0, 20, 40, 143}, {-2, -2, 3, 30, 60, 255}};
    for (int i = 0; i < 3; ++i) {
        const TPixelPoint &p = cloud.Points[static_cast<size_t>(i)];
        EXPECT_EQ(p.X, want[i].X) << i;
        EXPECT_EQ(p.Y, want[i].Y) << i;
        EXPECT_EQ(p.Z, want[i].Z) << i;
        EXPECT_EQ(p.Y - p.Z, i == 2 ? -5.0f : -6.0f) << i; // drawn on its own row
        EXPECT_EQ(p.Red, want[i].Red) << i;
        EXPECT_EQ(p.Green, want[i].Green) << i;
        EXPECT_EQ(p.Blue, 200) << i;
        EXPECT_EQ(p.Alpha, want[i].Alpha) << i;
        EXPECT_GE(p.Speed, 6.75f);
        EXPECT_LT(p.Speed, 7.5f);
        EXPECT_LE(std::abs(p.DX), 0.4f);
    }
    // The bounds use drawn rows, so Top is the smallest Y - Z (-6), which here equals the smallest
    // Y only because one pixel has height 0.
    EXPECT_EQ(cloud.Left, -2);
    EXPECT_EQ(cloud.Top, -6);
    // A second death reuses the buffer.
    InitPixelCloud(cloud, nullptr);
    // A null frame empties the cloud but keeps its capacity.
    EXPECT_EQ(cloud.Count, 0);
    EXPECT_EQ(cloud.Capacity, PixelCloudStartCapacity);
}

TEST_F(CloudTest, TheCloudMovesOnceEveryFourSteps) {
    TPixelCloud cloud = CloudOf({TPixelPoint{0, 0, 100, 1, 0, 10, 1, 100, 200, 50, 255}});
    // The first tick gathers 3 steps, too few to move; the second makes 6, which pays for one move
    // of 4 and leaves 2.
    FrameTicks = 3;
    TickPixelCloud(cloud);
    EXPECT_EQ(cloud.Points[0].X, 0.0f);
    TickPixelCloud(cloud);
    EXPECT_NEAR(cloud.Points[0].X, 9.2f, 1e-4); // moved once, with 2 steps left over
    EXPECT_EQ(cloud.Points[0].Z, 99.0f);
    EXPECT_EQ(cloud.StepAccumulator, 2);
    EXPECT_EQ(cloud.Left, 9);
    EXPECT_EQ(cloud.Top, -99);
}

TEST_F(CloudTest, PointsOnTheGroundStayAndKeepFadingAndWarming) {
    TPixelCloud cloud = CloudOf({TPixelPoint{5, 5, 0.5f, 1, 1, 10, 1, 100, 200, 60, 255}});
    FrameTicks = 4;
    for (int i = 0; i < 10; ++i)
        TickPixelCloud(cloud);
    const TPixelPoint &p = cloud.Points[0];
    EXPECT_EQ(p.X, 5.0f);
    EXPECT_EQ(p.Z, 0.0f);
    EXPECT_EQ(p.Alpha, 235);
    EXPECT_EQ(p.Blue, 50); // down to 50
    EXPECT_EQ(p.Red, 120); // up towards the green
    for (int i = 0; i < 200; ++i)
        TickPixelCloud(cloud);
    // Red climbs by 2 a move and stops at 198, just short of the green's 200. Alpha drops by 2 a
    // move from 255 and rests at 1 instead of wrapping.
    EXPECT_EQ(p.Red, 198);
    EXPECT_EQ(p.Alpha, 1);
}

TEST_F(CloudTest, OnlyWhatFitsTheWorkTextureIsPlotted) {
    TPixelCloud cloud = CloudOf(
        {TPixelPoint{0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}, TPixelPoint{200, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9},
         TPixelPoint{10, 40, 0, 0, 0, 0, 0, 5, 6, 7, 8}, TPixelPoint{10, 40, 0, 0, 0, 0, 0, 7, 7, 7, 7}});
    // Filled with a non-zero byte so that the count of lit pixels below also proves the plot
    // clears what it does not draw.
    std::vector<uint8_t> buffer(WorkTextureSize * WorkTextureSize * 4, 0xEE);
    EXPECT_EQ(PlotPixelCloud(cloud, buffer.data()), 41);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[3], 4);
    EXPECT_EQ(buffer[(40 * WorkTextureSize + 10) * 4], 7); // the later point wins
    size_t lit = 0;
    for (size_t i = 3; i < buffer.size(); i += 4)
        lit += buffer[i] != 0;
    EXPECT_EQ(lit, 2u); // the point 200 to the right lies outside
}

TEST_F(CloudTest, BoltsArriveAtTheirEnds) {
    // The offset is 5 long and at right angles to the bolt: for (30, 40), of length 50, it is 5 *
    // 40 / 50 = 4 and 5 * 30 / 50 = 3. The third row has no length, hence no direction, and must
    // give a zero offset.
    const struct {
        int32_t X0, Y0, X1, Y1, OffsetX, OffsetY;
    } rows[] = {{0, 0, 50, 0, 0, 5}, {10, 10, 10, 60, 5, 0}, {30, 40, 30, 40, 0, 0}, {0, 0, 30, 40, 4, 3}};
    for (const auto &r : rows) {
        TLightningBolt bolt;
        bolt.Count = 10;
        bolt.StartX = r.X0;
        bolt.StartY = r.Y0;
        bolt.EndX = r.X1;
        bolt.EndY = r.Y1;
        AimLightningBolt(bolt, 5, 50);
        ASSERT_EQ(bolt.Points.size(), 10u);
        EXPECT_EQ(bolt.OffsetX, r.OffsetX);
        EXPECT_EQ(bolt.OffsetY, r.OffsetY);
        EXPECT_EQ(bolt.Points[0].X, r.X0);
        EXPECT_EQ(bolt.Points[0].Y, r.Y0);
        EXPECT_EQ(bolt.Points[9].X, r.X1);
        EXPECT_EQ(bolt.Points[9].Y, r.Y1);
        for (const TBoltColour &c : bolt.Colours) {
            EXPECT_GE(c.Red, 95);
            EXPECT_LE(c.Red, 164);
            EXPECT_EQ(c.Green, c.Red);
            EXPECT_EQ(c.Blue, 255);
            EXPECT_EQ(c.Alpha, 250);
        }
    }
}

TEST_F(CloudTest, AClientsSpellShowsFromTheNinthStepFor22Steps) {
    FreePlayers();
    PlayerCount = 1;
    TPlayerRec &p = PlayerRecords[0];
    p = TPlayerRec{};
    p.HeroClass = 2;
    // Player index 1 with only one player in the game: the event must change nothing.
    const uint8_t outside[LightningSpellEventSize] = {1, 4, 100};
    StartLightningSpellNet(outside);
    EXPECT_EQ(p.LightningTime, 0);
    const uint8_t event[LightningSpellEventSize] = {0, 20, 125};
    StartLightningSpellNet(event);
    EXPECT_EQ(p.FacingDir16, 4);
    EXPECT_FLOAT_EQ(p.LightningAim, 180.0f);
    std::vector<int> shown;
    for (int step = 1; step <= 40; ++step) {
        TickLightningSpell(p);
        if (p.LightningActive)
            shown.push_back(step);
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 9);
    EXPECT_EQ(shown.back(), 29); // the 22nd step puts the bolts out after aiming them
    EXPECT_EQ(p.LightningTime, 0);
    // Aimed straight down: the bolts end 50 + 10 below their start.
    EXPECT_EQ(p.LightningBolts[0].EndY - p.LightningBolts[0].StartY, 60);
    EXPECT_EQ(p.LightningBolts[3].EndX, p.LightningBolts[3].StartX);
    FreePlayers();
}

} // namespace
