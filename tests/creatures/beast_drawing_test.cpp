// Beast drawing through a recording GL table: which frame each drawer shows, where, how lit and how
// opaque; shadows of leaping beasts, the ghost's turn, the snake's strip, frogs, remains and motes.
#include <gtest/gtest.h>

#include "core/player_view.h"
#include "creatures/beast_drawing.h"
#include "render/gl_context.h"
#include "tests/creatures/beast_fixture.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/light_fixture.h"
#include "world/world_tables.h"

namespace {

// Frame f of the beasts' set is bound as texture 1000 + f; its box is 12 x 12 around the anchor.
GLuint TextureOf(int32_t frame) {
    // The offset lets a recorded texture name be read back as a frame: 1139 is frame 139.
    return static_cast<GLuint>(1000 + frame);
}

// Each test sets up a beast record, clears the recording, calls a drawer and reads the fans and
// texture binds it left. Expected tops follow one sum: y, minus height, minus 6 units of picture
// above the anchor times the scale, minus the view's origin of 100.
class BeastDrawing : public BeastTest {
protected:
    void SetUp() override {
        BeastTest::SetUp();
        InstallGlRecorder();
        for (int f = 0; f < 280; ++f)
            FrameTable[SetBeasts][f] = AtlasFrame(250, 250, 261, 261, TextureOf(f));
        World(0);
    }
    void TearDown() override {
        for (int f = 0; f < 280; ++f)
            FrameTable[SetBeasts][f].reset();
        BeastTest::TearDown();
    }
    // A map of the world with flat ground 10 high, seen by player 0 from (100, 100).
    void World(uint32_t world) {
        // The map comes first, because the flat ground is laid on it. World may be called several
        // times in one test, each time starting over with a new map and viewer.
        MakeMap(1, world);
        FlatFloorGrids(10);
        ResetLightsAndView();
        SetView(100, 100, 720, 534);
        // Counting from zero makes the viewer record 0, the one LocalPlayer1 names below.
        PlayerCount = 0;
        TPlayerRec &viewer = Player(300, 300);
        viewer.ViewOrigin[0] = 100;
        viewer.ViewOrigin[1] = 100;
        viewer.ViewSize[0] = 720;
        viewer.ViewSize[1] = 534;
        LocalPlayer1 = 0;
        LocalPlayer2 = -1;
    }
    void Clear() {
        Recorded = TGlRecord{};
        // Forgetting the bound texture as well makes the next draw bind its own again, so that it
        // shows up in Binds even if it is the same as before.
        BoundTexture = -1;
    }
    // The top of the one fan drawn (its first corner's y) and its alpha.
    static float Top(const TRecordedFan &f) { return f.Vertices.at(0).Y; }
};

TEST_F(BeastDrawing, ALeapingSpiderLeavesItsShadowOnTheGroundAndIsDrawnRaised) {
    const int32_t i = Spawn(BeastSpider, 300, 300);
    TBeastRec &b = Beast(i);
    b.Attacking = 1;
    b.Z = 8;
    b.Frame = 3;
    b.Scale = 1.0f;
    b.Direction = 6;
    Clear();
    // For a leaping spider the ground pass leaves only the shadow; the body comes from DrawSpider
    // later.
    DrawBeastsOnGround();
    ASSERT_EQ(Recorded.Fans.size(), 1u);
    const TRecordedFan shadow = Recorded.Fans[0];
    EXPECT_EQ(Recorded.Binds, (std::vector<GLuint>{TextureOf(3)}));
    EXPECT_EQ(shadow.Vertices[0].R, 0);
    EXPECT_EQ(shadow.Vertices[0].A, 100);
    // 300 - 10 - 6 - 100 is 184. The body's top, checked below, is 8 less, because Z is added to
    // the ground's height.
    EXPECT_FLOAT_EQ(Top(shadow), 300 - 10 - 6 - 100) << "on the ground under the spider";
    Clear();
    DrawSpider(i);
    ASSERT_EQ(Recorded.Fans.size(), 1u);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].A, 255);
    EXPECT_FLOAT_EQ(Top(Recorded.Fans[0]), Top(shadow) - 8);
    EXPECT_GT(Recorded.Fans[0].Vertices[0].U, Recorded.Fans[0].Vertices[3].U) << "facing left: mirrored";

    // Once the leap is over, the ground pass draws the body itself, opaque and without a shadow.
    b.Attacking = 0;
    b.Z = 0;
    Clear();
    DrawBeastsOnGround();
    ASSERT_EQ(Recorded.Fans.size(), 1u);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].A, 255);
    Clear();
    // Each drawer checks the kind of the beast at the index it is given, so a spider's index draws
    // nothing here.
    DrawScorpion(i); // not a scorpion: nothing
    DrawRat(i);
    EXPECT_TRUE(Recorded.Fans.empty());
}

TEST_F(BeastDrawing, UnseenSmallBeastsAreSkippedButSnakesMotesAndRemainsAreNot) {
    PlayerRecords[0].ViewOrigin[0] = 2000; // looking elsewhere
    for (int32_t kind : {BeastSpider, BeastScorpion, BeastRat, BeastFrog})
        Spawn(kind, 300, 300);
    Clear();
    DrawBeastsOnGround();
    EXPECT_TRUE(Recorded.Fans.empty());
    Spawn(BeastMote, 300, 300);
    Spawn(BeastSnake, 300, 300);
    // The snake was spawned last, so it is at the back of the list. The body frame is set so that
    // its texture can be told from the others.
    Beasts.back().Snake->BodyFrame = 85;
    AddBeastCorpse(0, 300, 300, 180, 1.0f, BeastSpider);
    Clear();
    DrawBeastsOnGround();
    // The order counts: remains come first though they were added last, so living beasts are
    // painted over them. The four small beasts are still in the list but leave no bind.
    EXPECT_EQ(Recorded.Binds, (std::vector<GLuint>{TextureOf(180), TextureOf(93), TextureOf(85)}));
}

TEST_F(BeastDrawing, AGhostsTurnCrossFadesTwoDirections) {
    // A turn of 90 degrees takes 30 steps, 15 for each 45 degrees. The outgoing picture loses 17
    // of its 255 a step: at 14 it has 255 - 238 = 17 left, and at 15 the next pair starts at 255.
    // Frame 139 stands for 45 degrees, 144 for 90 and 149 for 135. A finished turn, an attack or a
    // turn of only 10 degrees shows the ghost's own frame.
    const struct {
        int32_t start, target, sign, progress;
        uint8_t attacking;
        std::vector<GLuint> frames;
        uint8_t firstAlpha;
    } cases[] = {
        {45, 135, 1, 0, 0, {1139, 1144}, 255},  {45, 135, 1, 14, 0, {1139, 1144}, 17},
        {45, 135, 1, 15, 0, {1144, 1149}, 255}, {45, 135, 1, 29, 0, {1144, 1149}, 17},
        {45, 135, 1, 30, 0, {1150}, 255},       {135, 45, -1, 0, 0, {1149, 1144}, 255},
        {45, 135, 1, 5, 1, {1150}, 255},        {40, 50, 1, 5, 0, {1150}, 255},
    };
    const int32_t i = Spawn(BeastGhost, 400, 400);
    TBeastRec &b = Beast(i);
    // Not one of the turning frames 139, 144 and 149, so the plain picture can't be mistaken for a
    // fade.
    b.Frame = 150;
    b.Scale = 1.0f;
    for (TGhostCorner &c : b.Ghost->Corners)
        c = TGhostCorner{}; // no wobble: every corner fully shown
    b.Ghost->ExactX = 400;
    b.Ghost->ExactY = 400;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.target << " at " << c.progress);
        b.Ghost->StartAngle = c.start;
        b.Ghost->TargetAngle = c.target;
        b.Ghost->TurnSign = static_cast<int16_t>(c.sign);
        b.Ghost->Progress = c.progress;
        b.Attacking = c.attacking;
        Clear();
        DrawGhost(i);
        EXPECT_EQ(Recorded.Binds, c.frames);
        ASSERT_FALSE(Recorded.Fans.empty());
        EXPECT_NEAR(Recorded.Fans[0].Vertices[0].A, c.firstAlpha, 1); // 255 - 238 up to float rounding
    }
}

TEST_F(BeastDrawing, ASnakesBodyRunsFromItsHeadBackAlongTheRing) {
    const int32_t i = Spawn(BeastSnake, 400, 400);
    TSnakeBody &s = *Beast(i).Snake;
    s.BodyFrame = 84;
    // A head this near the ring's start makes the body run backwards over index 0 to 20, which
    // tests the wrap.
    s.Head = 3;
    for (int32_t k = 0; k < 21; ++k)
        s.Segments[static_cast<size_t>(k)] = {400 + 10 * k, 400, 400 + 10 * k, 406, 4 * k};
    for (int16_t step : {80, 100}) {
        SCOPED_TRACE(step);
        s.Step = step;
        Clear();
        DrawSnake(i);
        ASSERT_EQ(Recorded.Fans.size(), 1u);
        const TRecordedFan &strip = Recorded.Fans[0];
        EXPECT_EQ(strip.Mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
        // Twenty pairs of corners from 21 segments: each pair lies between two neighbours of the
        // ring, so there is one pair fewer than segments.
        ASSERT_EQ(strip.Vertices.size(), 40u);
        EXPECT_EQ(strip.Vertices[0].R, 155);
        // Step 80 puts the pairs exactly on the older segments, step 100 halfway to the newer
        // ones.
        const float f = step == 80 ? 0.0f : 0.5f;
        for (int32_t v = 0; v < 20; ++v) {
            // Adding 21 before the second remainder keeps the index from going negative. At v = 3,
            // k is 0 and p is 20; halfway between them x is 400 + 200 - 100 - 100 = 400.
            const int32_t k = ((3 - v) % 21 + 21) % 21, p = (k + 20) % 21; // from p towards k
            const float x = 400 + 10 * p + (10 * k - 10 * p) * f - 100;
            const float ground = 4 * p + (4 * k - 4 * p) * f;
            EXPECT_NEAR(strip.Vertices[2 * v].X, x, 1e-3) << v;
            EXPECT_NEAR(strip.Vertices[2 * v].Y, 400 - ground - 100, 1e-3) << v;
            EXPECT_NEAR(strip.Vertices[2 * v + 1].Y, 406 - ground - 100, 1e-3) << v;
        }
    }
    // Valid indices end at 20. The drawer must refuse this one, not read past the ring.
    s.Head = 21; // a ring index it does not have
    Clear();
    DrawSnake(i);
    EXPECT_TRUE(Recorded.Fans.empty());
}

TEST_F(BeastDrawing, FrogsSitOnTheGroundAndJumpOverTheirShadows) {
    World(1);
    const int32_t i = Spawn(BeastFrog, 300, 300);
    TBeastRec &b = Beast(i);
    b.Moving = 0; // sitting
    b.X = 300, b.Y = 300;
    b.Frame = 240;
    b.Scale = 1.0f;
    Clear();
    // The second argument chooses the pass: with true a sitting frog or a jumping frog's shadow is
    // drawn, with false the jumping frog itself.
    DrawFrog(i, true);
    ASSERT_EQ(Recorded.Fans.size(), 1u);
    EXPECT_FLOAT_EQ(Top(Recorded.Fans[0]), 300 - 10 - 6 - 100);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].A, 255);

    b.Moving = 1;
    b.Z = 30; // its height in the jump
    Clear();
    DrawFrog(i, true);
    DrawFrog(i, false);
    ASSERT_EQ(Recorded.Fans.size(), 2u);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].A, 100) << "the shadow";
    EXPECT_FLOAT_EQ(Top(Recorded.Fans[0]), 300 - 10 - 6 - 100);
    // In a jump Z is the whole height, so the ground's 10 is not added as it is for a leaping
    // spider: 300 - 30 - 6 - 100 is 164.
    EXPECT_FLOAT_EQ(Top(Recorded.Fans[1]), 300 - 30 - 6 - 100);

    b.InWater = 1; // swimming: drawn in the water whatever the pass
    Clear();
    DrawFrog(i, false);
    EXPECT_EQ(Recorded.Fans.at(0).Vertices[0].A, 255);
    b.Floor = 1;
    Clear();
    DrawFrog(i, true);
    EXPECT_TRUE(Recorded.Fans.empty()) << "another floor";
}

TEST_F(BeastDrawing, RemainsOfEveryWorldAreDrawnAndFlatLitInTheForest) {
    for (uint32_t world = 0; world < 4; ++world) {
        SCOPED_TRACE(world);
        World(world);
        AddBeastCorpse(0, 300, 300, 185, 0.5f, BeastScorpion);
        // At the same spot one floor up, so only the floor can keep it out of the picture.
        AddBeastCorpse(1, 300, 300, 185, 0.5f, BeastScorpion); // another floor
        Clear();
        DrawBeastCorpses();
        ASSERT_EQ(Recorded.Fans.size(), 1u);
        EXPECT_EQ(Recorded.Binds, (std::vector<GLuint>{TextureOf(185)}));
        // Here the light is a fixed 200, whatever the lamps and the ground would give.
        if (world == 2) {
            EXPECT_EQ(Recorded.Fans[0].Vertices[0].R, 200);
        }
        // Half scale halves the 6 units above the anchor to 3, which makes 187.
        EXPECT_FLOAT_EQ(Top(Recorded.Fans[0]), 300 - 10 - 3 - 100);
    }
}

TEST_F(BeastDrawing, AMoteIsASmallWhiteSquareThatIgnoresTheFade) {
    SetView(100, 100, 720, 534, 128);
    const int32_t i = Spawn(BeastMote, 300, 300);
    TMoteDrift &m = *Beast(i).Mote;
    // Step 30 of 60 is halfway from (300, 300, 40) to (320, 300, 60), so the mote is drawn at
    // (310, 300) and 50 high.
    m = TMoteDrift{300, 300, 40, 320, 300, 60, 30, 60, 0.0f};
    Clear();
    DrawBeastsOnGround();
    ASSERT_EQ(Recorded.Fans.size(), 1u);
    const auto &v = Recorded.Fans[0].Vertices;
    EXPECT_EQ(Recorded.Binds, (std::vector<GLuint>{TextureOf(93)}));
    EXPECT_FLOAT_EQ(v[0].X, 310 - 3 - 100);
    EXPECT_FLOAT_EQ(v[0].Y, 300 - 50 - 3 - 100);
    // The square has a fixed side of 6, not the 12 of its frame's box.
    EXPECT_FLOAT_EQ(v[2].X - v[0].X, 6);
    // The view was set up with a fade of 128, yet the mote stays opaque.
    EXPECT_EQ(v[0].A, 255);
    EXPECT_EQ(v[0].R, 255);
}

} // namespace
