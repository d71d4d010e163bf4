// The beast list: ids, removal, remains, killing under a foot, standability, bites and sounds.
#include <gtest/gtest.h>

#include "creatures/beasts.h"
#include "tests/creatures/beast_fixture.h"
#include "tests/support/light_fixture.h"
#include "world/footprints.h"

namespace {

using BeastList = BeastTest;

// Checks the shared beast list and what a death leaves behind: remains, a freed place at the
// spawner and blood on the killer's feet. Beasts are addressed by index, which shifts when one
// before them is removed, while the id stays with the beast; reading the ids in list order
// therefore shows who was removed and who moved up. Most tests spawn on the fixture's map, kill by
// index or under a foot, and read the global lists and counters back. The others ask about
// standing room, bites and sounds directly.
std::vector<uint16_t> Ids() {
    std::vector<uint16_t> ids;
    for (const TBeastRec &b : Beasts)
        ids.push_back(b.Id);
    return ids;
}

TEST_F(BeastList, KillingClosesTheGapAndTheScanTestsTheBeastThatMovedIn) {
    for (int i = 0; i < 5; ++i)
        Spawn(BeastSpider, 200 + 100 * i, 300);
    ASSERT_EQ(Ids(), (std::vector<uint16_t>{0, 1, 2, 3, 4}));
    KillBeast(2);
    EXPECT_EQ(BeastCount, 4u);
    EXPECT_EQ(Ids(), (std::vector<uint16_t>{0, 1, 3, 4}));
    // Four beasts are left at indexes 0 to 3. Id 4 is still alive, but KillBeast takes an index.
    KillBeast(4); // no such index: nothing
    EXPECT_EQ(BeastCount, 4u);

    // Two spiders under one foot: the second moves into the first's index and is tested too.
    Spawn(BeastSpider, 700, 700);
    Spawn(BeastScorpion, 705, 703);
    KillBeastsAt(0, 700, 700, -1, 0, false, false);
    EXPECT_EQ(Ids(), (std::vector<uint16_t>{0, 1, 3, 4}));
    // One corpse comes from the kill by index and two from the foot; the call with the bad index
    // adds none.
    EXPECT_EQ(BeastCorpseCount, 3);
}

TEST_F(BeastList, AFootKillsTheSmallBeastsWithinTwelveUnits) {
    // The limit of 12 holds for x and y separately, so the foot covers a square: the spider at
    // -12, 12 dies although it is about 17 units away, and 13 along one axis is enough to survive.
    // Snakes, ghosts, bats and motes survive even at the centre.
    const struct {
        int32_t kind, dx, dy, floor;
        bool dies;
    } cases[] = {
        {BeastSpider, 12, 0, 0, true},   {BeastSpider, 13, 0, 0, false}, {BeastSpider, 0, -13, 0, false},
        {BeastSpider, -12, 12, 0, true}, {BeastScorpion, 5, 5, 0, true}, {BeastRat, -3, 0, 0, true},
        {BeastFrog, 0, 0, 0, true},      {BeastSnake, 0, 0, 0, false},   {BeastGhost, 0, 0, 0, false},
        {BeastBat, 0, 0, 0, false},      {BeastMote, 0, 0, 0, false},    {BeastSpider, 0, 0, 1, false},
    };
    MakeMap(2);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.dx << "," << c.dy);
        ClearBeasts();
        Spawn(c.kind, 600 + c.dx, 600 + c.dy, 4, c.floor);
        KillBeastsAt(0, 600, 600, -1, 0, false, false);
        EXPECT_EQ(BeastCount, c.dies ? 0u : 1u);
    }
}

TEST_F(BeastList, RemainsShowTheKindAndFacing) {
    // Spider, scorpion and frog add the direction to 174, 182 and 271. The rat has sixteen
    // directions but eight pictures, so its direction is halved: 126 + 15 / 2 = 133. A ghost
    // leaves frame 174 whatever its facing.
    const struct {
        int32_t kind, direction, frame;
    } cases[] = {
        {BeastRat, 15, 133},     {BeastRat, 0, 126},  {BeastSpider, 6, 180},
        {BeastScorpion, 3, 185}, {BeastFrog, 7, 278}, {BeastGhost, 2, 174},
    };
    for (const auto &c : cases) {
        ClearBeasts();
        const int32_t i = Spawn(c.kind, 400, 400);
        Beast(i).Direction = c.direction;
        Beast(i).Scale = 0.75f;
        KillBeast(i);
        ASSERT_EQ(BeastCorpseCount, 1);
        EXPECT_EQ(BeastCorpses[0].Frame, c.frame) << c.kind;
        EXPECT_EQ(BeastCorpses[0].Scale, 0.75f);
        // Frame 174 belongs to the spiders, so a ghost's remains read back as a spider's.
        EXPECT_EQ(CorpseFrameToKind(c.frame), c.kind == BeastGhost ? BeastSpider : c.kind);
    }
    // Frames on both sides of the ranges: 182 to 189 are scorpions and 271 to 278 frogs. A frame
    // outside the known ranges counts as kind 0.
    for (const auto &[frame, kind] : std::vector<std::pair<int, int>>{
             {125, 0}, {134, 0}, {181, 0}, {182, 1}, {189, 1}, {190, 0}, {270, 0}, {271, 7}, {279, 0}})
        EXPECT_EQ(CorpseFrameToKind(frame), kind) << frame;
}

TEST_F(BeastList, RemainsTakeTheGroundHeightAndTheFramesBoxOnTheHost) {
    FlatFloorGrids(12);
    FrameTable[SetBeasts][180] = AtlasFrame(246, 250, 265, 259);
    AddBeastCorpse(0, 300, 400, 180, 1.0f, BeastSpider);
    const TBeastCorpse &c = BeastCorpses.at(0);
    EXPECT_EQ(c.Ground, 12);
    // The box is the atlas frame less 256 on both axes, moved to the corpse's position: left 246 -
    // 256 + 300 = 290, bottom 259 - 256 + 400 = 403.
    EXPECT_EQ((std::vector<int32_t>{c.Left, c.Top, c.Right, c.Bottom}),
              (std::vector<int32_t>{290, 394, 309, 403}));
    NetGame = 1; // a client only appends
    AddBeastCorpse(0, 300, 400, 180, 1.0f, BeastSpider);
    EXPECT_EQ(BeastCorpses.at(1).Right, 0);
    NetGame = 0;
    // FrameTable is global, so the frame is taken out again before other tests run.
    FrameTable[SetBeasts][180].reset();
}

TEST_F(BeastList, DeathFreesARoomInTheSpawner) {
    BeastSpawnerCount = 1;
    BeastSpawners[0].Live = 3;
    ASSERT_TRUE(SpawnBeast(0, 400, 400, BeastSpider, 0, 0));
    ASSERT_TRUE(SpawnBeast(0, 400, 400, BeastSpider, 0, 7)); // outside the table
    // Index 1 goes first so that the beast at index 0 keeps its place. Its spawner 7 is not in the
    // table and changes no counter; the other death lowers Live from 3 to 2.
    KillBeast(1);
    KillBeast(0);
    EXPECT_EQ(BeastSpawners[0].Live, 2);
}

TEST_F(BeastList, IdsSkipThoseInUseAndWrap) {
    for (int i = 0; i < 10; ++i)
        Spawn(BeastMote, 300, 300);
    // Every removal moves the rest up, so killing index 0 seven times takes ids 0 to 6.
    for (int i = 0; i < 7; ++i)
        KillBeast(0); // ids 7, 8 and 9 remain
    ASSERT_EQ(Ids(), (std::vector<uint16_t>{7, 8, 9}));
    NextBeastId = 7;
    EXPECT_EQ(NewBeastId(), 10);
    EXPECT_EQ(NextBeastId, 11);
    // The search begins at 255, which a living beast holds, and wraps to 0, free since the kills
    // above.
    NextBeastId = 255;
    Beast(0).Id = 255;
    EXPECT_EQ(NewBeastId(), 0);
    EXPECT_EQ(NextBeastId, 1);
}

TEST_F(BeastList, TheKillersFeetTakeTheBloodOfTheBeast) {
    // Side 0 tints the feet by itself, side 1 only with both set. Killer -1 stands for no player,
    // so nobody is tinted.
    const struct {
        int16_t killer;
        int32_t side;
        bool both;
        int32_t tint;
    } cases[] = {{0, 0, false, 1}, {0, 1, true, 1}, {0, 1, false, 0}, {-1, 0, false, 0}};
    for (const auto &c : cases) {
        PlayerCount = 0;
        TPlayerRec &p = Player(100, 100);
        Spawn(BeastRat, 500, 500);
        KillBeastsAt(0, 500, 500, c.killer, c.side, c.both, false);
        EXPECT_EQ(p.BiteTint, c.tint);
        if (c.killer >= 0) {
            EXPECT_EQ(p.BiteTintColour[3], TintColors[1][3]);
        }
    }
}

TEST_F(BeastList, StandingNeedsWalkSpaceAndNoDoor) {
    map_->AddDoor(0, {500, 500, 540, 520});
    EXPECT_TRUE(BeastCanStand(400, 400, 0));
    EXPECT_FALSE(BeastCanStand(30, 400, 0));   // outside the walk space
    EXPECT_FALSE(BeastCanStand(520, 510, 0));  // in the door's quad
    EXPECT_FALSE(BeastCanStand(400, 400, 1));  // a floor the map lacks
    EXPECT_FALSE(BeastCanStand(400, 400, -1)); // nor this one
    EXPECT_TRUE(BeastLineFree(0, 400, 400, 0, 480, 560));
    // The door spans y 500 to 520, so a line along y 510 runs through it although both ends are
    // free.
    EXPECT_TRUE(BeastLineBlocked(0, 400, 510, 0, 600, 510)); // through the door
    EXPECT_TRUE(BeastLineBlocked(0, 400, 400, 1, 400, 400)); // another floor
    // Added last, since the wall would otherwise be in the map for the checks above.
    map_->AddBlockQuad(0, QuadOf({600, 300, 620, 700}));
    EXPECT_TRUE(BeastLineBlocked(0, 400, 400, 0, 800, 400)); // a wall between
}

TEST_F(BeastList, BitesByKindAndTheVaporizedFogWoman) {
    TPlayerRec &fog = Player(100, 100, 0, 4);
    fog.SpecialPowerOn = 1;
    for (int32_t kind = 0; kind < BeastKindCount; ++kind) {
        Bites.clear();
        BeastBite(0, kind);
        // Vapour protects against these four kinds. The mote has no bite to record, and the
        // others, such as the bat, hurt her for their full damage.
        const bool spared =
            kind == BeastSpider || kind == BeastScorpion || kind == BeastSnake || kind == BeastRat;
        if (spared || kind == BeastMote)
            EXPECT_TRUE(Bites.empty()) << kind;
        else
            EXPECT_EQ(Bites, (std::vector<TBite>{{0, -1, BeastBiteDamage(kind), 8}})) << kind;
    }
    // The scorpion she was spared from above now bites for 2.5, so it is the active power that
    // protects her and not her class.
    fog.SpecialPowerOn = 0;
    Bites.clear();
    BeastBite(0, BeastScorpion);
    EXPECT_EQ(Bites, (std::vector<TBite>{{0, -1, 2.5f, 8}}));
}

TEST_F(BeastList, SoundsOutsideTheSixDrawNothing) {
    for (int32_t sound = -1; sound <= 6; ++sound) {
        // A sound that passes the range check draws a random number and so changes RandSeed, which
        // shows the outcome without listening to any audio. The loop goes one past both ends of
        // the valid 0 to 5.
        const uint32_t before = RandSeed;
        PlayBeastSound(0, 100, 100, sound);
        const bool drew = RandSeed != before;
        EXPECT_EQ(drew, sound >= 0 && sound <= 5) << sound;
    }
}

} // namespace
