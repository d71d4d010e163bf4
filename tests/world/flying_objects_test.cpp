/*
 * Exercises the objects that emitters launch: how they fly, strike a player or a wall, burst and
 * vanish, how a net client moves its own copies, and how they are drawn. The fixture builds the
 * map and two emitters. The tests launch onto the global list FlyingObjects, advance it with
 * TickFlyingObjects or TickFlyingObjectsClient, and read the result from the list's head, where
 * the newest object stands. A flying object covers 4 units a step, which gives many of the
 * expected positions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/game_state.h"
#include "core/players.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "render/gl_context.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"
#include "tests/world/hazard_hero.h"
#include "world/emitters.h"
#include "world/flying_objects.h"

namespace {

// A rock map of 20 x 20 cells, two floors, with launchers 0 (up, at (300, 600)) and 1 (right, at
// (100, 300)); a wall block on floor 0 from x 700 to 760 across y 250..350.
class FlyingTest : public GameStateTest {
protected:
    void SetUp() override {
        map_ = std::make_unique<MapFixture>(2, 20, 20, 3);
        FrameTicks = 1;
        map_->AddBlockQuad(0, QuadOf({700, 250, 760, 350}));
        const int16_t at[2][2] = {{300, 600}, {100, 300}};
        const uint16_t kinds[2] = {710, 713};
        for (int i = 0; i < 2; ++i) {
            // The emitters are global, so each slot is cleared before its fields are set; a
            // BlamedPlayer or FlameRect left by another test would change the results.
            Emitters[i] = TEmitter{};
            Emitters[i].X = at[i][0];
            Emitters[i].Y = at[i][1];
            Emitters[i].Kind = kinds[i];
        }
        EmitterCount = 2;
    }
    TPlayerRec &Hero(int32_t x, int32_t y) { return AddHazardHero(*map_, x, y); }
    static int Count() {
        int n = 0;
        for (const TFlyingObject *o = FlyingObjects; o != nullptr; o = o->Next)
            ++n;
        return n;
    }
    std::unique_ptr<MapFixture> map_;
};

TEST_F(FlyingTest, StrikesOnlyWithinFifteenUnits) {
    struct Row {
        int32_t X, Y;
        bool Hit;
    };
    // The limit is strict and checked on both axes: a distance of 14 from (304, 300) hits, 15
    // misses.
    const Row rows[] = {{318, 300, true}, {319, 300, false}, {290, 300, true}, {289, 300, false},
                        {304, 314, true}, {304, 315, false}, {304, 286, true}, {304, 285, false}};
    for (const Row &r : rows) {
        // Drops the previous row's hero, so that only the one placed for this row can be hit.
        PlayerCount = 0;
        Hero(r.X, r.Y);
        EXPECT_EQ(HitPlayerWithFlyingObject(713, 1, 304, 300), r.Hit) << r.X << "," << r.Y;
    }
}

TEST_F(FlyingTest, OnlyTheLowerOfTwoPlayersIsHit) {
    TPlayerRec &a = Hero(500, 296);
    TPlayerRec &b = Hero(502, 296);
    LaunchFlyingObject(480, 296, 713, 1);
    // Step 1 reaches 484, 16 units short of the first hero. Step 2 would reach 488, within range
    // of both heroes (12 and 14 units), so the burst starts there and steps 3 to 5 bring its age
    // to 3.
    for (int i = 0; i < 5; ++i)
        TickFlyingObjects();
    EXPECT_LT(a.Mana, 100);
    EXPECT_EQ(b.Mana, 100);
    const TFlyingObject &o = *FlyingObjects;
    EXPECT_EQ(o.Exploded, 1);
    EXPECT_EQ(o.X, 484.0f); // bursts where it was before the striking step
    EXPECT_EQ(o.Age, 3);
    for (int i = 0; i < 21; ++i)
        TickFlyingObjects();
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(FlyingObjects->Age, 24);
    TickFlyingObjects();
    EXPECT_EQ(FlyingObjects, nullptr); // 25 steps of burst
}

TEST_F(FlyingTest, AttackerIsThePusherThenTheSwitchUserThenNobody) {
    Hero(0, 0);
    TPlayerRec &v = Hero(500, 296);
    // The second argument is the victim. With no push and nobody blamed, the hit counts as the
    // victim's own, so the result is 1.
    EXPECT_EQ(FlyingObjectAttacker(1, 1), 1);
    Emitters[1].BlamedPlayer = 0;
    EXPECT_EQ(FlyingObjectAttacker(1, 1), 0);
    v.PushedTime = 3;
    v.PushedBy = 4;
    EXPECT_EQ(FlyingObjectAttacker(1, 1), 4);
    v.PushedTime = 0;
    // Emitter 7 is beyond EmitterCount, so there is no blamed player to look up and the victim's
    // index comes back.
    EXPECT_EQ(FlyingObjectAttacker(7, 1), 1);
}

TEST_F(FlyingTest, WallsOfFloorZeroAndTheMapsMargin) {
    CurMapCells = MapCells[1]; // the floor a view draws plays no part
    struct Row {
        float X, Y;
        bool Blocked;
    };
    // The map is 20 x 64 = 1280 units a side. Flight is free from -250 up to 1791, which is 511
    // past the last column or row.
    const Row rows[] = {{710, 300, true},  {690, 300, false},  {1791, 300, false}, {1792, 300, true},
                        {300, 1792, true}, {-250, 300, false}, {-251, 300, true},  {300, -251, true},
                        {6000, -10, true}, {-100, -100, false}};
    for (const Row &r : rows)
        EXPECT_EQ(FlyingObjectBlocked(713, r.X, r.Y), r.Blocked) << r.X << "," << r.Y;
}

TEST_F(FlyingTest, FliesOnPastTheMapUntilItsSquareEnds) {
    LaunchFlyingObject(10, 100, 712, 1); // leftwards
    TickFlyingObjects();
    TickFlyingObjects();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(FlyingObjects->X, 2.0f);
    EXPECT_EQ(FlyingObjects->Frame, 2);
    TickFlyingObjects(); // x -2: gone
    EXPECT_EQ(Count(), 0);
    LaunchFlyingObject(650, 300, 713, 1); // into the wall: bursts there, unsent
    // Twelve steps lead from 650 to 698. The thirteenth would enter the wall at 702, so the object
    // bursts at 698.
    for (int i = 0; i < 13; ++i)
        TickFlyingObjects();
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(FlyingObjects->Exploded, 1);
    EXPECT_EQ(FlyingObjects->X, 698.0f);
}

TEST_F(FlyingTest, SerialsWrapAndALateLaunchAppearsOnItsWay) {
    // The serial is advanced before use and wraps as a byte: the first launch gets 255, the second
    // 0.
    FlyingObjectSerial = 254;
    LaunchFlyingObject(100, 100, 711, 0);
    LaunchFlyingObject(100, 100, 711, 0);
    EXPECT_EQ(FlyingObjects->Serial, 0);
    EXPECT_EQ(FlyingObjects->Next->Serial, 255);
    FreeFlyingObjects();

    NetGame = 1;
    // The last argument is how many steps late the launch arrives: 10 steps of 4 units put the
    // object 40 beyond its start at x 130.
    LaunchFlyingObjectNet(9, 1, 10);
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(FlyingObjects->X, 130.0f + 40.0f);
    EXPECT_EQ(FlyingObjects->Y, 296.0f);
    LaunchFlyingObjectNet(9, 0, 0);  // serial still in use
    LaunchFlyingObjectNet(10, 2, 0); // no such emitter
    Emitters[0].Kind = 60;
    LaunchFlyingObjectNet(11, 0, 0); // no launcher
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(FlyingObjectExists(9));
    EXPECT_FALSE(FlyingObjectExists(10));
    // Its first client frame only marks it seen; later frames fly it FrameTicks steps.
    FrameTicks = 3;
    TickFlyingObjectsClient();
    EXPECT_EQ(FlyingObjects->X, 170.0f);
    TickFlyingObjectsClient();
    EXPECT_EQ(FlyingObjects->X, 182.0f);
    ExplodeFlyingObjectNet(9, 150, 290);
    EXPECT_EQ(FlyingObjects->Exploded, 1);
    EXPECT_EQ(FlyingObjects->X, 150.0f);
    // 30 steps in one frame outlast the 25 of a burst, so the object is removed within this call.
    FrameTicks = 30;
    TickFlyingObjectsClient();
    EXPECT_EQ(Count(), 0);
}

TEST_F(FlyingTest, ClientBurstsAtWallsByItself) {
    NetGame = 1;
    TPlayerRec &p = Hero(160, 296);
    LaunchFlyingObjectNet(1, 1, 0);
    // From x 130 the flight to 698 takes 142 steps and the next one meets the wall. The 7 steps
    // left are too few to end the burst, so the object is still there to inspect.
    FrameTicks = 150;
    // Skips the frame that would only mark the object as seen, so the next call flies it.
    FlyingObjects->Seen = 1;
    TickFlyingObjectsClient();
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(FlyingObjects->Exploded, 1); // at the wall, through the player
    EXPECT_EQ(FlyingObjects->X, 698.0f);
    EXPECT_EQ(p.Mana, 100);
}

TEST_F(FlyingTest, LanesRunToTheFirstWall) {
    Emitters[2] = Emitters[1];
    Emitters[2].Kind = 60;
    EmitterCount = 3;
    InitFlyingObjectLanes();
    // FlameRect holds left, top, right, bottom. The lane reaches 17 units to either side of the
    // flight line (296 here, giving 279 and 313) and ends at the wall's left edge.
    const int16_t *right = Emitters[1].FlameRect;
    EXPECT_EQ(right[0], 130);
    EXPECT_EQ(right[1], 279);
    EXPECT_EQ(right[2], 700);
    EXPECT_EQ(right[3], 313);
    const int16_t *up = Emitters[0].FlameRect;
    EXPECT_EQ(up[0], 283);
    EXPECT_EQ(up[1], -251); // off the map's far side
    EXPECT_EQ(up[2], 317);
    EXPECT_EQ(up[3], 589);
    EXPECT_EQ(Emitters[2].FlameRect[2], 0); // no launcher
}

// Each kind is drawn with its frames and its flips: 710 (flying up) upside down, 713 (flying left)
// mirrored, 712 and 713 from the second row of frames; a burst shows its own frames by age.
TEST_F(FlyingTest, EachKindDrawsItsFramesAndFlips) {
    ResetLightsAndView();
    SetView(0, 0, 1000, 1000);
    InstallGlRecorder();
    // Each frame gets its own page number, so the texture bound tells which frame was drawn.
    for (int i = 0; i < 30; ++i)
        FrameTable[31][i] = AtlasFrame(250, 240, 270, 260, static_cast<uint32_t>(1000 + i));
    const struct {
        uint16_t kind;
        uint8_t exploded;
        int16_t age;
        GLuint texture;   // the frame drawn, as its page
        float x, y, u, v; // the first corner
    } rows[] = {
        {711, 0, 0, 1003, 394, 250, 0.2f, 0.1f},  {710, 0, 0, 1003, 394, 261, 0.2f, 0.5f},
        {712, 0, 0, 1018, 394, 250, 0.2f, 0.1f},  {713, 0, 0, 1018, 385, 250, 0.6f, 0.1f},
        {711, 1, 10, 1010, 394, 250, 0.2f, 0.1f}, {713, 1, 24, 1029, 385, 250, 0.6f, 0.1f},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(::testing::Message() << r.kind << (r.exploded ? " burst" : " flying"));
        InstallGlRecorder();
        // Forgets the bound page, so that a case drawing the same page as the one before, such as
        // 1003, still records a bind.
        BoundTexture = -1;
        TFlyingObject o;
        o.Kind = r.kind;
        o.X = 400.7f; // drawn at the truncation
        o.Y = 300.0f; // raised by 34
        o.Frame = 14;
        o.Exploded = r.exploded;
        o.Age = r.age;
        DrawFlyingObject(&o);
        ASSERT_EQ(Recorded.Fans.size(), 1u);
        ASSERT_FALSE(Recorded.Binds.empty());
        EXPECT_EQ(Recorded.Binds.back(), r.texture);
        const TRecordedVertex &v = Recorded.Fans[0].Vertices.at(0);
        EXPECT_FLOAT_EQ(v.X, r.x);
        EXPECT_FLOAT_EQ(v.Y, r.y);
        EXPECT_FLOAT_EQ(v.U, r.u);
        EXPECT_FLOAT_EQ(v.V, r.v);
    }
    // The frame table is global, so the frames are removed for the tests that follow.
    for (int i = 0; i < 30; ++i)
        FrameTable[31][i].reset();
}

} // namespace
