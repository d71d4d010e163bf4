// The Beast Master's cast beasts: the cap of seven, the flight out, wandering near the owner, the hunt
// (70 to 90 units, a free walk, never the owner), bites credited to the owner, deaths and drawing.
#include <gtest/gtest.h>

#include <functional>

#include "creatures/cast_beasts.h"
#include "render/gl_context.h"
#include "tests/creatures/beast_fixture.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/light_fixture.h"
#include "world/world_tables.h"

namespace {

constexpr uint8_t BeastMaster = 1;

// The tests steer the beasts through the game's own records. LandedBeast gives a beast that is
// ready to hunt, and List collects the owner's chain into a vector of pointers, good only as long
// as those beasts live.
class CastBeasts : public BeastTest {
protected:
    // A Beast Master at (x, y) facing `facing` (16-way) and his landed beast at (bx, by).
    TCastBeast &LandedBeast(int32_t x, int32_t y, int32_t bx, int32_t by) {
        TPlayerRec &owner = Player(x, y, 0, BeastMaster);
        CastBeast(static_cast<int16_t>(owner.Index));
        TCastBeast &c = *owner.CastBeasts;
        // AppearTime counts the flight out down to 0, so writing 0 here skips it. The present,
        // next, landing and exact positions are then all moved to one point, so that none of them
        // still holds a value from the cast.
        c.AppearTime = 0;
        c.X = c.NextX = c.LandX = static_cast<int16_t>(bx);
        c.Y = c.NextY = c.LandY = static_cast<int16_t>(by);
        c.ExactX = static_cast<float>(bx);
        c.ExactY = static_cast<float>(by);
        c.PathIndex = -1;
        c.RestTime = 0;
        return c;
    }
    std::vector<TCastBeast *> List(int32_t player) {
        std::vector<TCastBeast *> l;
        for (TCastBeast *c = PlayerRecords[player].CastBeasts; c != nullptr; c = c->Next)
            l.push_back(c);
        return l;
    }
};

TEST_F(CastBeasts, AnEighthCastIsRefusedUntilOneDies) {
    TPlayerRec &owner = Player(400, 400, 0, BeastMaster);
    owner.FacingDir16 = 4; // right
    // Nine casts against a cap of seven: the eighth and the ninth must both be refused.
    for (int k = 0; k < 9; ++k)
        CastBeast(0);
    EXPECT_EQ(CountCastBeasts(0), 7);
    EXPECT_EQ(CountCastBeasts(-1), 0);
    const TCastBeast &newest = *owner.CastBeasts;
    // Facing 4 is right, so only X changes: the beast appears 10 units ahead of the owner (400 +
    // 10) and lands 30 ahead (400 + 30).
    EXPECT_EQ(newest.AppearFromX, 410);
    EXPECT_EQ(newest.LandX, 430);
    EXPECT_EQ(newest.LandY, 400);
    EXPECT_EQ(newest.LeapCooldown, 150);

    Player(100, 100); // another player steps on one
    // Every beast landed on (430, 400), so one hit there kills all seven and leaves seven corpses.
    // With the count back at 0 the next cast is accepted.
    KillCastBeastsAt(0, 430, 400, 1, 13);
    EXPECT_EQ(CountCastBeasts(0), 0) << "all seven landed on one spot";
    EXPECT_EQ(BeastCorpseCount, 7);
    CastBeast(0);
    EXPECT_EQ(CountCastBeasts(0), 1);
}

TEST_F(CastBeasts, TheyFlyOutInThirtyStepsAndLandInFront) {
    TPlayerRec &owner = Player(400, 400, 0, BeastMaster);
    owner.FacingDir16 = 8; // down
    CastBeast(0);
    const TCastBeast &c = *owner.CastBeasts;
    // Stopping one pass short pins the exact length of the flight: 29 passes leave AppearTime at
    // 1, and the thirtieth lands the beast.
    for (int pass = 0; pass < 29; ++pass)
        UpdateCastBeasts();
    EXPECT_EQ(c.AppearTime, 1);
    UpdateCastBeasts();
    EXPECT_EQ(c.AppearTime, 0);
    EXPECT_EQ(c.X, 400);
    EXPECT_EQ(c.Y, 430);
}

TEST_F(CastBeasts, TheyWanderNearTheirOwnerInsideTheWalkSpace) {
    TPlayerRec &owner = Player(400, 400, 0, BeastMaster);
    for (int k = 0; k < 5; ++k) {
        // Facings 0, 3, 6, 9 and 12 spread the five beasts around the owner instead of landing
        // them on one spot.
        owner.FacingDir16 = 3 * k;
        CastBeast(0);
    }
    FrameTicks = 2;
    for (int tick = 0; tick < 1500; ++tick) {
        UpdateCastBeasts();
        for (const TCastBeast *c : List(0)) {
            ASSERT_LE(std::abs(c->X - owner.X), 62);
            ASSERT_LE(std::abs(c->Y - owner.Y), 62);
            ASSERT_GE(c->Frame, 0);
            ASSERT_LT(c->Frame, 40);
        }
    }
    // The owner is the only player here, so a bite could only have been one on him.
    EXPECT_TRUE(Bites.empty());
}

TEST_F(CastBeasts, TheyHuntOtherPlayersSeventyToNinetyUnitsAwayInTheOpen) {
    // dx and dy place the victim relative to the beast at (400, 400). Both ends of the range
    // count: (54, 72) is exactly 90 units away, since 54 squared plus 72 squared is 8100. The last
    // row shows that the victim's class does not protect him.
    const struct {
        const char *what;
        int32_t dx, dy;
        bool wall;
        uint8_t heroClass;
        bool leaps;
    } cases[] = {
        {"69 units", 69, 0, false, 6, false},
        {"70 units", 70, 0, false, 6, true},
        {"90 units", 54, 72, false, 6, true},
        {"91 units", 91, 0, false, 6, false},
        {"70 units behind a wall", 70, 0, true, 6, false},
        {"another beast master", 0, 80, false, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a map of its own, because the owner is looked up as player 0 below and
        // the wall must not stay for the next row.
        MakeMap();
        // The wall covers x 430 to 440 and y 380 to 420, across the straight line from the beast
        // at (400, 400) to the victim at (470, 400).
        if (c.wall)
            map_->AddBlockQuad(0, QuadOf({430, 380, 440, 420}));
        TCastBeast &b = LandedBeast(300, 300, 400, 400);
        TPlayerRec &victim = Player(400 + c.dx, 400 + c.dy, 0, c.heroClass);
        EXPECT_EQ(CastBeastPickTarget(0, b), c.leaps);
        if (c.leaps) {
            EXPECT_EQ(b.Target, victim.Index);
        }
    }
    // The owner himself is never leapt at.
    MakeMap();
    // The owner stands 80 units from his beast, well inside the range, so distance cannot be what
    // saves him.
    TCastBeast &b = LandedBeast(480, 400, 400, 400);
    EXPECT_FALSE(CastBeastPickTarget(0, b));
}

TEST_F(CastBeasts, ABiteCountsAsTheOwnersAndEndsTheLeap) {
    TCastBeast &b = LandedBeast(200, 200, 400, 400);
    // A fresh cast starts with a cooldown of 150, which would hold the leap back. The victim below
    // is 75 units away, while the owner is far out of range.
    b.LeapCooldown = 0;
    Player(475, 400);
    UpdateCastBeasts();
    ASSERT_TRUE(b.Leaping);
    // Integer division: 81 / 5 gives a leap of 16 passes for 75 units.
    EXPECT_EQ(b.LeapTime, (75 + 6) / 5);
    EXPECT_GE(b.LeapCooldown, 120);
    EXPECT_LT(b.LeapCooldown, 180);
    // The update that started the leap already counts as its first pass, so the total must come to
    // LeapTime. The limit of 40 only keeps a leap that fails to end from hanging the test.
    int passes = 1;
    while (b.Leaping && passes < 40) {
        UpdateCastBeasts();
        ++passes;
    }
    EXPECT_FALSE(b.Leaping);
    EXPECT_EQ(passes, b.LeapTime);
    EXPECT_EQ(b.X, 475);
    // The victim is player 1 and the bite is credited to player 0, the owner. A ghost's or a
    // snake's bite carries -1 in that second place.
    EXPECT_EQ(Bites, (std::vector<TBite>{{1, 0, 1.0f, 0}}));
}

TEST_F(CastBeasts, AFootKillsThemUnlessItIsTheOwners) {
    TCastBeast &b = LandedBeast(200, 200, 400, 400);
    b.Direction = 3;
    Player(600, 600);
    // The three calls hit the same point, 5 units off the beast on both axes. Only the last one
    // has both a foot that is not the owner's and the final argument set, and only that one kills.
    KillBeastsAt(0, 405, 405, 0, 0, false, true);
    EXPECT_EQ(CountCastBeasts(0), 1) << "the owner's own foot";
    KillBeastsAt(0, 405, 405, 1, 0, false, false);
    EXPECT_EQ(CountCastBeasts(0), 1) << "a step that spares cast beasts";
    KillBeastsAt(0, 405, 405, 1, 0, false, true);
    EXPECT_EQ(CountCastBeasts(0), 0);
    ASSERT_EQ(BeastCorpseCount, 1);
    EXPECT_EQ(BeastCorpses[0].Frame, 177);
}

TEST_F(CastBeasts, TheOwnersDeathLeavesSpiderRemains) {
    TPlayerRec &owner = Player(400, 400, 0, BeastMaster);
    for (int k = 0; k < 3; ++k)
        CastBeast(0);
    // Both calls empty the owner's list. FreeCastBeasts turns each beast into a corpse, while
    // ReleaseCastBeasts adds none, which is why the count is still 3 at the end.
    FreeCastBeasts(0);
    EXPECT_EQ(owner.CastBeasts, nullptr);
    EXPECT_EQ(BeastCorpseCount, 3);
    CastBeast(0);
    ReleaseCastBeasts(0); // the record released: nothing is left behind
    EXPECT_EQ(owner.CastBeasts, nullptr);
    EXPECT_EQ(BeastCorpseCount, 3);
}

TEST_F(CastBeasts, FlyingOutTheyAreDrawnBeforeOrAfterTheOwnerByHisFacing) {
    InstallGlRecorder();
    ResetLightsAndView();
    // Only the first frame of each block of eight gets a picture, with texture 100 plus the frame
    // number, so the texture bound later tells which block was drawn.
    for (int f = 0; f < 40; f += 8)
        FrameTable[SetBeasts][f] = AtlasFrame(250, 250, 261, 261, 100 + f);
    TPlayerRec &owner = Player(400, 400, 0, BeastMaster);
    // The left-hand facings share pictures with the right-hand ones: 12 uses texture 108 like 2
    // and 3, and 11 uses 116 like 4.
    const struct {
        uint16_t facing;
        bool behind;
        GLuint texture; // frame 8m + 100
    } cases[] = {{0, true, 100},  {2, true, 108},   {3, true, 108},  {4, false, 116},
                 {8, false, 132}, {11, false, 116}, {12, true, 108}, {15, true, 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.facing);
        ReleaseCastBeasts(0);
        owner.FacingDir16 = c.facing;
        CastBeast(0);
        Recorded = TGlRecord{};
        // Forgetting the bound texture forces a new bind. Otherwise a row with the same texture as
        // the one before, such as facing 3 after 2, might record none.
        BoundTexture = -1;
        // The pass for the wrong side must draw nothing, and the pass for the right side exactly
        // one fan for the single beast.
        DrawCastingBeasts(0, !c.behind);
        EXPECT_TRUE(Recorded.Fans.empty());
        DrawCastingBeasts(0, c.behind);
        ASSERT_EQ(Recorded.Fans.size(), 1u);
        EXPECT_EQ(Recorded.Binds, (std::vector<GLuint>{c.texture}));
    }
    // FrameTable outlives the test, so its pictures are taken out again.
    for (int f = 0; f < 40; f += 8)
        FrameTable[SetBeasts][f].reset();
}

} // namespace
