/*
 * Checks the questions the game asks about a point: whether it can be walked on, which zone, door,
 * height quad or area holds it, whether a player stands there, and which start point is free.
 * SetUp builds the same small two-floor map for each test, which then adds the zones, doors,
 * players or start points it needs. The functions take no map argument, so they depend on shared
 * state such as WorldNumber, CurrentFloor and TutorialMode, set before the call. Expected values
 * follow from the rectangles added, so moving one shifts the answers.
 */
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/tutorial.h"
#include "core/walk_tests.h"
#include "core/window_layout.h"
#include "tests/support/game_state_test.h"
#include "tests/support/map_fixture.h"

namespace {

// Two floors of 4 x 4 cells. Floor 0 is walkable everywhere (two quads sharing the edge x = 128) with
// a blocking triangle of its own, one tagged for floor 1, a block quad and a wall quad; floor 1 only
// in its top-left 128 x 128 corner.
class WalkTest : public GameStateTest {
protected:
    void SetUp() override {
        // With TutorialMode on, FindFreeStartPoint may overwrite the first start point, so it has
        // to be off for the start point tests that rely on their own coordinates.
        TutorialMode = 0;
        InitEaseTable();
        map = std::make_unique<MapFixture>(2, 4, 4);
        map->AddWalkRect(0, {0, 0, 128, 255});
        map->AddWalkRect(0, {128, 0, 255, 255});
        map->AddBlockTriangle(0, 0, {20, 20}, {60, 20}, {20, 60});
        // Stored with floor 0 but tagged 1 by the second argument. Only a tag equal to the floor
        // asked about blocks, so (160, 30) stays walkable on floor 0.
        map->AddBlockTriangle(0, 1, {150, 20}, {190, 20}, {150, 60});
        map->AddBlockQuad(0, QuadOf({200, 200, 230, 230}));
        map->AddWallQuad(0, QuadOf({60, 200, 90, 230}));
        map->AddWalkRect(1, {0, 0, 127, 127});
    }
    void TearDown() override { map.reset(); }

    std::unique_ptr<MapFixture> map;
};

} // namespace

TEST_F(WalkTest, WalkSpaceAnswers) {
    struct Case {
        int32_t x, y, floor;
        bool walk;
        const char *why;
    };
    // Four cells of 64 units give coordinates 0 to 255. Borders count as inside, for walk quads
    // and blocking triangles alike. Floor 255 is what -1 becomes once stored in a byte, so both
    // forms must be refused.
    const Case cases[] = {
        {128, 100, 0, true, "on the shared edge of two walk quads"},
        {0, 50, 0, true, "on a walk quad's outer border"},
        {255, 255, 0, true, "the map's last unit"},
        {30, 30, 0, false, "inside a blocking triangle of its own floor"},
        {20, 60, 0, false, "on a blocking triangle's corner"},
        {160, 30, 0, true, "inside a blocking triangle of another floor"},
        {210, 210, 0, false, "inside a block quad"},
        {70, 210, 0, true, "wall quads do not block walking"},
        {-1, 50, 0, false, "x = -1"},
        {256, 50, 0, false, "x = 64 x MapWidth"},
        {50, 256, 0, false, "y = 64 x MapHeight"},
        {50, -1, 0, false, "y = -1"},
        {50, 50, 1, true, "upper floor's walk quad"},
        {200, 200, 1, false, "upper floor outside its walk quad"},
        {50, 50, 2, false, "a floor the map lacks"},
        {50, 50, -1, false, "a negative floor"},
        {50, 50, 255, false, "a floor byte out of range"},
    };
    // Players, beasts and the AI have separate functions that must agree on every row; a rule
    // added to just one of them shows up here.
    for (const Case &c : cases) {
        EXPECT_EQ(InWalkSpace(c.x, c.y, c.floor), c.walk) << c.why;
        EXPECT_EQ(BeastInWalkSpace(c.x, c.y, c.floor), c.walk) << c.why;
        EXPECT_EQ(AiInWalkSpace(c.x, c.y, c.floor), c.walk) << c.why;
    }
}

TEST_F(WalkTest, VariantsOfTheWalkSpace) {
    // Bomb fire: walls block, block quads do not.
    EXPECT_TRUE(EffectInWalkSpace(210, 210, 0));
    EXPECT_FALSE(EffectInWalkSpace(70, 210, 0));
    EXPECT_FALSE(EffectInWalkSpace(30, 30, 0));
    // No walk quad needed, only the blockers.
    EXPECT_TRUE(NotBlockedAt(200, 200, 1));
    EXPECT_FALSE(NotBlockedAt(210, 210, 0));
    EXPECT_FALSE(NotBlockedAt(30, 30, 0));
    // Off the map counts as blocked, although no blocker lies there.
    EXPECT_FALSE(NotBlockedAt(-5, 10, 0));
    // Walk quads only.
    EXPECT_TRUE(InWalkQuads(30, 30, 0));
    EXPECT_TRUE(InWalkQuads(210, 210, 0));
    EXPECT_FALSE(InWalkQuads(200, 200, 1));
    EXPECT_TRUE(InWalkQuadsF(0, 127.5f, 10.25f));
    EXPECT_TRUE(InWalkQuadsAt(1, 127.0f, 127.0f));
    // Floor 1's quad ends at 127, so 127.0 is in and 127.5 is out: the fraction must not be cut
    // off before the comparison.
    EXPECT_FALSE(InWalkQuadsF(1, 127.5f, 10.0f));
    // Truncated to an integer, -0.5 would become 0 and land on the quad's border, so the sign has
    // to be tested on the float itself.
    EXPECT_FALSE(InWalkQuadsF(0, -0.5f, 10.0f));
    EXPECT_FALSE(InWalkQuadsF(0, 1e9f, 10.0f));
    EXPECT_FALSE(InWalkQuadsF(3, 10.0f, 10.0f));
}

TEST_F(WalkTest, ZonesAndFloorMoves) {
    // The first rectangle is the whole zone, which PointInAnyZone tests; the second is the
    // crossing inside it, which InZone tests. InZone gives 1 for up, -1 for down and 0 outside the
    // crossing, so y = 139 is in the zone but one unit short of the crossing at 140.
    map->AddZone(true, 0, {100, 100, 160, 160}, {100, 140, 160, 160});
    map->AddZone(false, 0, {0, 230, 40, 250}, {0, 240, 40, 250}); // would lead below floor 0
    map->AddZone(true, 1, {0, 0, 20, 20}, {0, 0, 20, 20});        // would lead above the top floor
    EXPECT_EQ(InZone(120, 150, 0), 1);
    EXPECT_EQ(InZone(120, 139, 0), 0);
    EXPECT_EQ(InZone(120, 150, 1), 0);
    EXPECT_EQ(InZone(10, 245, 0), -1);
    EXPECT_TRUE(PointInAnyZone(0, 120, 120));
    EXPECT_FALSE(PointInAnyZone(0, 99, 120));
    EXPECT_FALSE(PointInAnyZone(1, 120, 120));

    TPlayerRec &p = map->AddTestPlayer(120, 150, 0);
    // TryFloorMove takes the floor by reference and changes it only when the move succeeds.
    uint8_t floor = 0;
    // Floor 1 has no walk space there: the move fails, but the view fades all the same.
    EXPECT_FALSE(TryFloorMove(0, 120, 150, floor, false));
    EXPECT_EQ(floor, 0);
    EXPECT_EQ(p.ViewFade, 20);
    map->AddWalkRect(1, {100, 140, 160, 160});
    // Set away from 20 so that finding 20 again proves the second call wrote it.
    p.ViewFade = 255;
    EXPECT_TRUE(TryFloorMove(0, 120, 150, floor, false));
    EXPECT_EQ(floor, 1);
    EXPECT_EQ(p.ViewFade, 20);
    // Outside any crossing: stays, no fade.
    p.ViewFade = 255;
    floor = 0;
    // True here means that the player may stay at this point, not that the floor changed.
    EXPECT_TRUE(TryFloorMove(0, 120, 100, floor, false));
    EXPECT_EQ(floor, 0);
    EXPECT_EQ(p.ViewFade, 255);
    // Zones leading off the map's floors are refused.
    floor = 0;
    // Players are ignored in both calls, so the refusal comes from the target floor alone: 0 - 1 =
    // -1 here, 1 + 1 = 2 below.
    EXPECT_FALSE(TryFloorMove(0, 10, 245, floor, true));
    EXPECT_EQ(floor, 0);
    floor = 1;
    EXPECT_FALSE(TryFloorMove(0, 10, 10, floor, true));
    EXPECT_EQ(floor, 1);
    // Another player on the upper floor blocks the move unless players are ignored.
    map->AddTestPlayer(125, 150, 1);
    floor = 0;
    // The other player is 5 units away on the target floor, well within the 13 units that count as
    // a collision.
    EXPECT_FALSE(TryFloorMove(0, 120, 150, floor, false));
    EXPECT_EQ(floor, 0);
    EXPECT_TRUE(TryFloorMove(0, 120, 150, floor, true));
    EXPECT_EQ(floor, 1);
    EXPECT_FALSE(CanStandAt(0, 120, 150, 1, false));
    EXPECT_TRUE(CanStandAt(0, 120, 150, 1, true));
    // Ignoring players does not ignore the map: this point is inside floor 0's blocking triangle.
    EXPECT_FALSE(CanStandAt(0, 30, 30, 0, true));
}

TEST_F(WalkTest, WorldThreeStandsWhereverNothingBlocks) {
    WorldNumber = 3;
    // Floor 1 has neither a walk quad nor a blocker at this point, so only WorldNumber can change
    // the answer between the two calls.
    EXPECT_TRUE(CanStandAt(-1, 200, 200, 1, true));
    WorldNumber = 0;
    EXPECT_FALSE(CanStandAt(-1, 200, 200, 1, true));
}

TEST_F(WalkTest, PlayerBoxes) {
    map->AddTestPlayer(100, 100, 0);
    TPlayerRec &out = map->AddTestPlayer(200, 100, 0);
    // A player who is out must not block anyone, so the point (200, 100) below counts as free.
    out.IsOut = 1;
    map->AddTestPlayer(100, 100, 1);
    struct Case {
        int32_t x, y, floor, except;
        bool hit;
    };
    // Boxes reach 13 units each way, border included: 113 and 87 hit the player at 100, while 114
    // and 86 miss. The except index leaves out one player, so on floor 1 excepting player 0 still
    // finds player 2.
    const Case cases[] = {
        {113, 113, 0, -1, true}, {87, 87, 0, -1, true},  {114, 100, 0, -1, false}, {100, 86, 0, -1, false},
        {100, 100, 0, 0, false}, {100, 100, 1, 0, true}, {200, 100, 0, -1, false}, {100, 100, 1, 2, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CollidePlayers(c.x, c.y, c.floor, c.except), c.hit) << c.x << "," << c.y << " f" << c.floor;
    uint16_t index = 99;
    EXPECT_TRUE(FindPlayerAt(105, 95, 1, -1, index));
    EXPECT_EQ(index, 2);
    // The sentinel shows that a failed search leaves the index alone.
    index = 99;
    EXPECT_FALSE(FindPlayerAt(150, 150, 0, -1, index));
    EXPECT_EQ(index, 99);
    // Player 0 is alone for this purpose: player 1 is out and player 2 shares the spot on another
    // floor. The player added next is 10 units away on both axes and overlaps.
    EXPECT_FALSE(PlayerOverlapsOther(0));
    map->AddTestPlayer(110, 110, 0);
    EXPECT_TRUE(PlayerOverlapsOther(0));
    EXPECT_FALSE(PlayerOverlapsOther(-1));
}

TEST_F(WalkTest, DoorsQuadAndSegment) {
    map->AddDoor(0, {40, 100, 60, 140});
    EXPECT_TRUE(PointInDoor(0, 50, 120));
    EXPECT_TRUE(PointInDoor(0, 60, 140));
    EXPECT_FALSE(PointInDoor(0, 61, 120));
    EXPECT_FALSE(PointInDoor(1, 50, 120));
    EXPECT_TRUE(SegmentHitsDoor(0, 30, 120, 70, 120));
    // Both ends lie inside the door and the segment crosses none of its edges, so it does not
    // count as a hit.
    EXPECT_FALSE(SegmentHitsDoor(0, 45, 110, 55, 130));
    EXPECT_FALSE(SegmentHitsDoor(1, 30, 120, 70, 120));
}

TEST_F(WalkTest, DoorPartOffsetsFollowTheClosedFraction) {
    struct Case {
        int32_t kind;
        float p;
        int32_t dx, dy;
    };
    // At p = 1 the door is closed and its part is not moved; at p = 0 it is moved by the full
    // distance, whose axis and sign depend on the kind.
    const Case cases[] = {
        {22, 1, 0, 0},    {22, 0, -25, 0}, {23, 0, 25, 0},   {24, 0, 0, -37}, {25, 0, 0, 41},
        {331, 0, -24, 0}, {332, 0, 24, 0}, {334, 0, 0, -40}, {335, 0, 0, 40}, {335, 1, 0, 0},
    };
    for (const Case &c : cases) {
        // Starting at 99 makes the rows that expect 0 fail if an output is never written.
        int32_t dx = 99, dy = 99;
        ASSERT_TRUE(DoorPartOffset(c.kind, c.p, dx, dy)) << c.kind;
        EXPECT_EQ(dx, c.dx) << c.kind << " p=" << c.p;
        EXPECT_EQ(dy, c.dy) << c.kind << " p=" << c.p;
    }
    int32_t dx = 0, dy = 0;
    EXPECT_TRUE(DoorPartOffset(722, 0.5f, dx, dy));
    EXPECT_EQ(dy, 0);
    EXPECT_FALSE(DoorPartOffset(26, 1, dx, dy));
}

TEST_F(WalkTest, HeightQuadsOfCellsAndDoorParts) {
    map->AddHeightRect(0, {130, 130, 150, 150}, 30);
    map->AddHeightRect(0, {160, 130, 180, 150}, 31);
    map->AddHeightRect(0, {200, 20, 220, 40}, -5);
    const int32_t door = map->AddDoor(0, {40, 100, 60, 140}, 0.0f); // fully open
    // Closed, the part covers x 40 to 60. Kind 22 moves it by -25 when fully open, to x 15 to 35,
    // so (20, 120) and (50, 120) swap answers once Closed is set to 1.
    map->AddDoorPart(door, 22, 50, 120, {-10, -10, 10, 10}, 40);

    int16_t h = 0;
    // A quad must be strictly higher than the given height: 30 is not above 30, but it is above
    // 29. On failure h is set to -1 rather than kept.
    EXPECT_FALSE(HeightQuadAbove(140, 140, 30, 0, h));
    EXPECT_EQ(h, -1);
    EXPECT_TRUE(HeightQuadAbove(170, 140, 30, 0, h));
    EXPECT_EQ(h, 31);
    EXPECT_TRUE(HeightQuadAbove(140, 140, 29, 0, h));
    EXPECT_EQ(h, 30);
    EXPECT_FALSE(HeightQuadAbove(210, 30, -10, 0, h)); // sunken quads never count
    EXPECT_FALSE(HeightQuadAbove(-1, 140, 0, 0, h));
    EXPECT_EQ(h, -1);
    EXPECT_FALSE(HeightQuadAbove(170, 140, 0, 1, h));

    // The open door's part has slid 25 units left.
    EXPECT_TRUE(HeightQuadAbove(20, 120, 30, 0, h));
    EXPECT_EQ(h, 40);
    EXPECT_FALSE(HeightQuadAbove(50, 120, 30, 0, h));
    EXPECT_FALSE(HeightQuadAbove(20, 120, 40, 0, h));
    Doors[door].Closed = 1.0f;
    EXPECT_TRUE(DoorHeightQuadAbove(50, 120, 0, 0, h));
    EXPECT_FALSE(DoorHeightQuadAbove(20, 120, 0, 0, h));
    // In world 2 door parts give no height, neither when asked for directly nor through
    // HeightQuadAbove.
    WorldNumber = 2;
    EXPECT_FALSE(DoorHeightQuadAbove(50, 120, 0, 0, h));
    EXPECT_FALSE(HeightQuadAbove(50, 120, 0, 0, h));
    WorldNumber = 0;

    // The reverse of the rule above: here the quad at height -5 counts, while the raised one at 30
    // does not.
    EXPECT_TRUE(InSunkenOrDoorQuad(210, 30, 0));
    EXPECT_TRUE(InSunkenOrDoorQuad(50, 120, 0));
    EXPECT_FALSE(InSunkenOrDoorQuad(140, 140, 0));
    EXPECT_FALSE(InSunkenOrDoorQuad(-3, 30, 0));
}

TEST_F(WalkTest, AreaCodes) {
    map->AddAreaCode(0, {0, 200, 30, 230}, 7);
    uint8_t code = 0;
    EXPECT_TRUE(CellAreaCodeAt(0, 10, 210, code));
    EXPECT_EQ(code, 7);
    code = 0;
    // x = 40 shares a 64-unit cell with x = 10, so the code belongs to its rectangle and not to
    // the whole cell.
    EXPECT_FALSE(CellAreaCodeAt(0, 40, 210, code));
    EXPECT_FALSE(CellAreaCodeAt(1, 10, 210, code));
    EXPECT_FALSE(CellAreaCodeAt(0, -1, 210, code));
    // Unlike the height search, a failed lookup leaves the output untouched.
    EXPECT_EQ(code, 0);
}

TEST_F(WalkTest, RockObjectsOnlyInWorldThree) {
    map->PlaceShapeFrame(0, 800, 100, 100, {-10, -10, 10, 10});
    map->PlaceShapeFrame(0, 801, 200, 200, {-10, -10, 10, 10});
    // InRockObject has no floor argument and uses CurrentFloor, so the same point stops matching
    // when that becomes 1.
    CurrentFloor = 0;
    EXPECT_FALSE(InRockObject(105, 95));
    WorldNumber = 3;
    EXPECT_TRUE(InRockObject(105, 95));
    EXPECT_TRUE(InRockObject(90, 110));
    EXPECT_FALSE(InRockObject(115, 100));
    EXPECT_FALSE(InRockObject(200, 200)); // not a rock
    EXPECT_FALSE(InRockObject(-500, -500));
    CurrentFloor = 1;
    EXPECT_FALSE(InRockObject(105, 95));
}

TEST_F(WalkTest, FindFreeStartPointSkipsOccupiedPoints) {
    map->AddStartPoint(50, 50, 0);
    map->AddStartPoint(150, 50, 0);
    map->AddStartPoint(50, 150, 0);
    map->AddStartPoint(150, 150, 1);
    map->AddTestPlayer(55, 45, 0);
    map->AddTestPlayer(150, 50, 0);
    map->AddTestPlayer(150, 150, 1);
    // Points 0, 1 and 3 each have a player within 13 units on their own floor. Whatever the seed,
    // the choice must end at point 2.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        RandSeed = seed;
        int32_t index = -1;
        ASSERT_TRUE(FindFreeStartPoint(index));
        EXPECT_EQ(index, 2);
    }
    // 10 units from point 2 on both axes, which takes the last free point; the index passed in
    // must then keep its value.
    map->AddTestPlayer(40, 160, 0);
    int32_t index = 42;
    EXPECT_FALSE(FindFreeStartPoint(index));
    EXPECT_EQ(index, 42);
}

TEST_F(WalkTest, FindFreeStartPointIsRepeatableForASeed) {
    for (int i = 0; i < 5; ++i)
        map->AddStartPoint(20 + 40 * i, 20, 0);
    RandSeed = 777;
    int32_t first = -1, second = -1;
    ASSERT_TRUE(FindFreeStartPoint(first));
    // Setting the seed again makes the second choice start from the same random state as the
    // first.
    RandSeed = 777;
    ASSERT_TRUE(FindFreeStartPoint(second));
    EXPECT_EQ(first, second);
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 5);
    StartPointCount = 0;
    EXPECT_FALSE(FindFreeStartPoint(first));
}

TEST_F(WalkTest, TheTutorialPlacesTheFirstStartPointByStep) {
    map->AddStartPoint(50, 50, 0);
    map->AddTestPlayer(750, 450, 0);
    TutorialMode = 1;
    TutorialStep = 11;
    int32_t index = -1;
    // The step moves point 0 itself to (750, 450). A player already stands there and the place is
    // far off this small map, yet the call succeeds: neither is a reason to refuse in the
    // tutorial.
    ASSERT_TRUE(FindFreeStartPoint(index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(StartPoints[0].X, 750);
    EXPECT_EQ(StartPoints[0].Y, 450);
    EXPECT_EQ(StartPoints[0].Floor, 0);
    EXPECT_EQ(StartPoints[0].Facing, 2);
    struct Case {
        int32_t step, x, y, floor;
    };
    // Each step overwrites the same point. Step 100 has to stay last, because the checks after the
    // loop expect its place, (620, 1500) on floor 2.
    for (const Case c : {Case{0, 706, 1344, 0}, Case{13, 1135, 507, 0}, Case{26, 1345, 578, 0},
                         Case{25, 1642, 811, 0}, Case{110, 1592, 1476, 1}, Case{100, 620, 1500, 2}}) {
        TutorialStep = c.step;
        ASSERT_TRUE(FindFreeStartPoint(index));
        EXPECT_EQ(StartPoints[0].X, c.x) << c.step;
        EXPECT_EQ(StartPoints[0].Y, c.y) << c.step;
        EXPECT_EQ(StartPoints[0].Floor, c.floor) << c.step;
    }
    // Steps without a place leave the point as it is.
    TutorialStep = 105;
    ASSERT_TRUE(FindFreeStartPoint(index));
    EXPECT_EQ(StartPoints[0].X, 620);
    // In a network game the tutorial rules do not apply.
    NetGame = 1;
    TutorialStep = 11;
    // Put exactly on the point as step 100 left it. With the ordinary rules back, an occupied
    // point is refused; under the tutorial rules step 11 would have moved it and succeeded.
    map->AddTestPlayer(620, 1500, 2);
    StartPoints[0].Floor = 2;
    EXPECT_FALSE(FindFreeStartPoint(index));
}
