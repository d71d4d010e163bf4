// Keys in containers, item flights, doors locked by keys, and the exit gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "data/map_data.h"
#include "render/gl_context.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/error_trail.h"
#include "tests/support/game_state_test.h"
#include "tests/support/map_fixture.h"
#include "world/doors.h"
#include "world/exit_gate.h"
#include "world/keys_containers.h"
#include "world/world_tables.h"

namespace {

// Shared ground for the tests below: a fresh one-floor map of 20 x 20 cells in world 0, plus
// helpers that append straight to the global tables. Each Add helper returns the index of its new
// record, and that index is what containers, inventories and door links store.
class KeysAndDoors : public GameStateTest {
protected:
    // FrameTicks = 1 makes a tick call advance one step, so tests can count calls as steps. The
    // fixed RandSeed makes the random choices repeat from run to run.
    void SetUp() override {
        map_ = std::make_unique<MapFixture>(1, 20, 20, 0);
        FreePlayers();
        FrameTicks = 1;
        NetGame = IsServer = SplitScreen = TutorialMode = 0;
        RandSeed = 99;
        InitEaseTable();
        // With the identity table a lookup returns its own index, so alpha checks can use plain
        // numbers.
        for (int i = 0; i < 256; ++i)
            AlphaTable[i] = static_cast<uint8_t>(i);
        // Last on purpose: reports counted later then come from the test and not from the setup.
        ClearErrorTrail();
    }
    void TearDown() override { map_.reset(); }

    // The slot is overwritten before use, so a test that sets ContainerCount back to 0 does not
    // inherit the keys of an earlier round.
    static int32_t AddContainer(int16_t x, int16_t y, int16_t floor = 0) {
        TContainer &c = Containers[ContainerCount];
        c = TContainer{};
        c.X = x, c.Y = y, c.Floor = floor;
        return ContainerCount++;
    }
    // spots are the candidate places of the key and doors the links it opens; either may be empty.
    // The caller sets X and Y itself where a test needs them.
    static int32_t AddKey(int16_t type, std::vector<TItemSpot> spots, std::vector<TDoorLink> doors = {}) {
        TMapItem &m = MapItems[MapItemCount];
        m = TMapItem{};
        m.ItemType = type;
        m.ContainerLinks = std::move(spots);
        m.DoorLinks = std::move(doors);
        return static_cast<int32_t>(MapItemCount++);
    }
    // A locked-door setup: a door of kind 22 placed at (px, py) on floor 0 of the prisons.
    int32_t AddPrisonDoor(int32_t px, int32_t py) {
        // For (600, 300) the rectangle is 664..691 by 284..339, so the tests' probe point (670,
        // 310) lies inside it, in cell (10, 4).
        const int32_t d = map_->AddDoor(0, {px + 64, py - 16, px + 91, py + 39});
        // Key links are matched against this point and not against the rectangle, so it has to be
        // set before LockKeyDoors runs.
        Doors[d].PlaceX = px;
        Doors[d].PlaceY = py;
        Doors[d].DoorType = 22;
        // Closed runs from 0 (open) to 1 (shut).
        Doors[d].Closed = 0.0f;
        return d;
    }
    // A 13 x 13 frame of the keys' set on an atlas page.
    static void PutKeyFrame(int index) {
        auto frame = std::make_unique<TFrameRec>();
        // Right and Bottom are inclusive: 262 - 250 + 1 = 13.
        frame->Left = 250, frame->Top = 250, frame->Right = 262, frame->Bottom = 262;
        frame->Width = frame->Height = 13;
        frame->Texture = 3;
        frame->InAtlas = 1;
        // The table takes ownership of the frame. A test that puts one here resets the entry at
        // its end, because the table outlives the fixture.
        FrameTable[SetMapKeys][index] = std::move(frame);
    }
    // Counts the walk-blocking quads of the cell under a point of floor 0. A locked door adds one
    // and a host's unlocking takes it away. The point must lie on the map, since the cell is used
    // unchecked.
    static size_t BlockQuadsAt(int32_t x, int32_t y) {
        return MapCellAt(0, x / CellSize, y / CellSize)->BlockQuads.size();
    }

    std::unique_ptr<MapFixture> map_;
};

// Containers 1 and 2 share a point and the lower index wins; a floor without a match gives -1. Cut
// to 16 bits, 65536 becomes 0 and 65636 becomes 100, which is container 0 again.
TEST_F(KeysAndDoors, ContainerAtAPointIsTheFirstOne) {
    AddContainer(100, 100);
    AddContainer(300, 100);
    AddContainer(300, 100);
    EXPECT_EQ(FindContainerAt(0, 300, 100), 1);
    EXPECT_EQ(FindContainerAt(0, 100, 100), 0);
    EXPECT_EQ(FindContainerAt(1, 100, 100), -1);
    // The three values compare as 16-bit words.
    EXPECT_EQ(FindContainerAt(65536, 100 + 65536, 100), 0);
}

TEST_F(KeysAndDoors, KeysGoToEmptyCandidatesFirst) {
    for (int16_t x : {100, 200, 300})
        AddContainer(x, 100);
    // 50 only fills the place: what matters is that KeyCount is no longer 0. Containers 0 and 2
    // are now occupied, which leaves container 1 as the one empty candidate.
    Containers[0].Keys[Containers[0].KeyCount++] = 50;
    Containers[2].Keys[Containers[2].KeyCount++] = 50;
    // One empty candidate among three: it is always chosen.
    const int32_t key = AddKey(0, {{0, 100, 100}, {0, 200, 100}, {0, 300, 100}});
    BindKeysToContainers();
    ASSERT_EQ(Containers[1].KeyCount, 1);
    EXPECT_EQ(Containers[1].Keys[0], key);
}

TEST_F(KeysAndDoors, KeysWhoseCandidatesAllHoldKeysGoToOneOfThem) {
    std::set<int> chosen;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // Both counts go back to 0 so every seed starts from the same two containers and three
        // keys.
        MapItemCount = 0;
        ContainerCount = 0;
        AddContainer(100, 100);
        AddContainer(200, 100);
        AddKey(0, {{0, 100, 100}});
        AddKey(0, {{0, 200, 100}});
        // The other two keys have one candidate each, so both containers end up with a key in any
        // case; this one has a free choice between them.
        AddKey(101, {{0, 100, 100}, {0, 200, 100}});
        RandSeed = seed;
        BindKeysToContainers();
        ASSERT_EQ(Containers[0].KeyCount + Containers[1].KeyCount, 3);
        // The counts are 2 and 1 in some order, so the container with 2 took the extra key.
        chosen.insert(Containers[0].KeyCount == 2 ? 0 : 1);
    }
    // A binding that ignored the generator would give the same container for all twelve seeds and
    // leave one entry in the set.
    EXPECT_EQ(chosen.size(), 2u) << "either container, by the generator";
}

TEST_F(KeysAndDoors, KeysWithoutRoomOrContainerAreReportedAndLost) {
    AddContainer(100, 100);
    // Only the count says that the container is full; the key slots themselves need no contents.
    Containers[0].KeyCount = ContainerItemCapacity;
    const int32_t full = AddKey(0, {{0, 100, 100}});
    const int32_t nowhere = AddKey(1, {{0, 999, 999}});
    ClearErrorTrail();
    BindKeysToContainers();
    EXPECT_EQ(Containers[0].KeyCount, ContainerItemCapacity);
    // One report for the key whose container is full and one for the key whose point has no
    // container.
    EXPECT_EQ(ReportsInErrorTrail(), 2);
    (void)full;
    (void)nowhere;
    // The tutorial keeps quiet about keys without a container.
    TutorialMode = 1;
    ClearErrorTrail();
    // Key 0 would still find the full container, which is another case. Without links it joins key
    // 1 among the keys that have no container, the ones the tutorial passes over.
    MapItems[0].ContainerLinks.clear();
    BindKeysToContainers();
    EXPECT_EQ(ReportsInErrorTrail(), 0);
}

// Follows two flights started 20 steps apart. A flight is still there at step 40 and goes at step
// 41, and the list closes up so the remaining flights keep their order.
TEST_F(KeysAndDoors, FlightsRunFortyStepsInOrderAndRefuseBadSlots) {
    TPlayerRec &p = map_->AddTestPlayer(100, 100, 0);
    AddKey(0, {});
    AddKey(100, {});
    p.Inventory[0] = 0;
    p.Inventory[1] = 1;
    p.InventoryCount = 2;
    // true is a key being taken: it flies from the given point to its slot. false is a key being
    // put down, from its slot to the point, and sets IsPut.
    StartItemFly(0, 0, 400, 300, true);
    FrameTicks = 20;
    TickItemFlies();
    StartItemFly(0, 1, 400, 300, false);
    ASSERT_EQ(p.ItemFlightCount, 2);
    EXPECT_EQ(p.ItemFlights[0].ToX, KeySlotsSingle[0].X);
    EXPECT_EQ(p.ItemFlights[1].FromX, KeySlotsSingle[1].X);
    EXPECT_EQ(p.ItemFlights[1].IsPut, 1);
    EXPECT_TRUE(IsItemFlying(0, 1));
    TickItemFlies(); // 40 and 20
    EXPECT_EQ(p.ItemFlightCount, 2);
    FrameTicks = 1;
    TickItemFlies(); // 41: the first ends, the second moves down
    // The second flight is now entry 0, so an index into ItemFlights does not stay valid across a
    // tick.
    ASSERT_EQ(p.ItemFlightCount, 1);
    EXPECT_EQ(p.ItemFlights[0].Item, 1);
    EXPECT_FALSE(IsItemFlying(0, 0));

    // Slots beyond the display, players and items the game does not have: no flight.
    StartItemFly(0, 6, 0, 0, true);
    // A negative slot has to be refused as well, before it is used as an index.
    StartItemFly(0, -1, 0, 0, true);
    StartItemFly(3, 0, 0, 0, true);
    // The net form names the item itself. Only items 0 and 1 exist, so item 2 is refused here, and
    // slot 9 on the next line.
    StartItemFlyNet(0, 0, 2, 0, 0, true);
    StartItemFlyNet(0, 9, 0, 0, 0, true);
    EXPECT_EQ(p.ItemFlightCount, 1);
    // Each accepted call appends one flight, which is what ends this loop. The call after it meets
    // a full list and must leave the count alone.
    while (p.ItemFlightCount < ItemFlightLimit)
        StartItemFlyNet(0, 0, 0, 0, 0, true);
    StartItemFly(0, 0, 0, 0, true);
    EXPECT_EQ(p.ItemFlightCount, ItemFlightLimit);
}

TEST_F(KeysAndDoors, SplitScreenFlightsUseTheirHalfOfThePanel) {
    map_->AddTestPlayer(0, 0, 0);
    map_->AddTestPlayer(0, 0, 0);
    AddKey(0, {});
    NetGame = SplitScreen = 1;
    // Makes player 1 the second player on this screen, which selects the KeySlotsSplit2 positions.
    LocalPlayer2 = 1;
    StartItemFly(1, 2, 10, 20, true);
    const TItemFlight &f = PlayerRecords[1].ItemFlights[0];
    // The given x of 10 comes out as 190: the start moves 180 to the right, into the second
    // player's half.
    EXPECT_EQ(f.FromX, 190);
    EXPECT_EQ(f.ToX, KeySlotsSplit2[2].X);
    EXPECT_EQ(f.ToY, KeySlotsSplit2[2].Y);
}

// The clock runs modulo 50 and keeps the remainder: 48 + 3 = 51 becomes 1. It advances even when
// there are no players.
TEST_F(KeysAndDoors, GlowClockWraps) {
    KeyGlowClock = 48;
    FrameTicks = 3;
    TickItemFlies();
    EXPECT_EQ(KeyGlowClock, 1);
}

// A flight at step 0 draws one image, and one at step 10 draws eleven, with alpha going from 250
// down to 0. The colour comes from the item, here Red.
TEST_F(KeysAndDoors, FlightTrailGrowsToElevenImages) {
    InstallGlRecorder();
    PutKeyFrame(21);
    TPlayerRec &p = map_->AddTestPlayer(0, 0, 0);
    AddKey(100, {});
    MapItems[0].Red = 255;
    p.ItemFlightCount = 2;
    p.ItemFlights[0] = TItemFlight{0, 0, 100, 0, 0, 0, 0};
    p.ItemFlights[1] = TItemFlight{0, 0, 100, 0, 10, 7, 0}; // item 7 does not exist
    DrawItemFlies(0);
    // The flight of the missing item is skipped without stopping the others, so just the first
    // flight's single image is recorded.
    EXPECT_EQ(Recorded.Fans.size(), 1u);
    p.ItemFlights[1].Item = 0;
    Recorded.Fans.clear();
    DrawItemFlies(0);
    // One image of the first flight, then eleven of the second: fans 1 to 11 are the trail.
    ASSERT_EQ(Recorded.Fans.size(), 12u);
    EXPECT_EQ(Recorded.Fans[1].Vertices[0].A, 250);
    EXPECT_EQ(Recorded.Fans[11].Vertices[0].A, 0);
    EXPECT_EQ(Recorded.Fans[1].Vertices[0].R, 255);
    FrameTable[SetMapKeys][21].reset();
}

// The entry rectangle of every world: points on and just off its edges.
TEST_F(KeysAndDoors, GateEntryRectangles) {
    // dx and dy are offsets from the point where the gate is placed; in tells whether that point
    // counts as entering.
    struct Case {
        uint32_t world;
        uint8_t wide;
        int32_t dx, dy;
        bool in;
    };
    // The edges differ by world. In world 0, x offset 26 is in and 25 is out, and y offset -2 is
    // in while -1 is out. In world 3 the wide flag moves the right edge from 30 to 50.
    const Case cases[] = {
        {0, 0, 26, -5, true},   {0, 0, 25, -5, false}, {0, 0, 82, -2, true},   {0, 0, 82, -1, false},
        {1, 0, -30, -26, true}, {1, 0, 30, -3, true},  {1, 0, 31, -3, false},  {1, 0, 0, -27, false},
        {2, 0, -25, -10, true}, {2, 0, 25, -1, true},  {2, 0, 0, 0, false},    {3, 1, 50, -1, true},
        {3, 1, 51, -1, false},  {3, 0, 30, -20, true}, {3, 0, 31, -20, false}, {3, 0, 50, -1, false}};
    for (const Case &c : cases) {
        WorldNumber = c.world;
        // Placed anew for each case, because both the world and the width change between rows.
        PlaceExitGate(640, 480, 0, c.wide);
        SCOPED_TRACE(testing::Message()
                     << "world " << c.world << " wide " << int{c.wide} << " at " << c.dx << "," << c.dy);
        EXPECT_EQ(HitExitGate(0, 640 + c.dx, 480 + c.dy), c.in);
        // The gate stands on floor 0, so the same point on floor 1 must miss even where the first
        // check hits.
        EXPECT_FALSE(HitExitGate(1, 640 + c.dx, 480 + c.dy));
    }
}

TEST_F(KeysAndDoors, GateSparklesWrapAndFadeInAndOut) {
    PlaceExitGate(640, 480, 0, 0);
    TGateSparkle &s = ExitGate.Sparkles[0];
    s.Time = 0;
    s.Period = 50;
    FrameTicks = 55;
    TickExitGate();
    // The overshoot carries over: 0 + 55 - 50 = 5. The wrap also draws a new period, from 40 to
    // 79.
    EXPECT_EQ(s.Time, 5);
    EXPECT_GE(s.Period, 40);
    EXPECT_LT(s.Period, 80);

    // The streak's brightest point: 0 at the start, near 100 after 22 % of the period, nearly 0 at its end.
    InstallGlRecorder();
    // A sparkle with period 0 draws nothing, so after this only s is left to record a streak.
    for (TGateSparkle &o : ExitGate.Sparkles)
        o.Period = 0;
    s.Period = 100;
    const std::pair<int32_t, uint8_t> fades[] = {{0, 0}, {21, 96}, {22, 99}, {99, 1}};
    for (const auto &[time, fade] : fades) {
        s.Time = time;
        Recorded.Fans.clear();
        DrawExitGate();
        ASSERT_EQ(Recorded.Fans.size(), 2u) << "one streak and the glow";
        // Vertex 1 of the streak carries its brightest alpha.
        EXPECT_EQ(Recorded.Fans[0].Vertices[1].A, fade) << time;
        EXPECT_EQ(Recorded.Fans[1].Vertices.size(), 11u);
    }
    // Drawing leaves BoundTexture at -1, which matches no texture number.
    EXPECT_EQ(BoundTexture, -1);
}

TEST_F(KeysAndDoors, KeyLinksFindTheirDoorsOrNone) {
    // Link y 322 less 22 gives 300, this door's PlaceY. The second link's 700 gives 678, so it
    // misses the door at 700: the link's raw point is not what counts.
    const int32_t near = AddPrisonDoor(600, 300);
    AddPrisonDoor(600, 700);
    // Prisons: link word 21 names a door of kind 22 by its point 22 further down.
    const int32_t key = AddKey(0, {}, {{0, 600, 322, 21}, {0, 600, 700, 21}});
    ClearErrorTrail();
    LockKeyDoors();
    EXPECT_EQ(MapItems[key].DoorLinks[0].Door, near);
    EXPECT_EQ(MapItems[key].DoorLinks[1].Door, NoDoor) << "a link that names no door names none";
    EXPECT_EQ(ReportsInErrorTrail(), 1);
    EXPECT_TRUE(Doors[0].Locked);
    EXPECT_FALSE(Doors[1].Locked);
    // Locking also blocks the walk space under the door, and unlocking has to undo both together.
    EXPECT_EQ(BlockQuadsAt(670, 310), 1u);

    // Spending the key opens its door only: door 1 stays as it was, its walk space untouched.
    Doors[1].Locked = 1;
    UnlockKeyDoors(key, 0);
    EXPECT_FALSE(Doors[0].Locked);
    EXPECT_TRUE(Doors[1].Locked);
    EXPECT_EQ(BlockQuadsAt(670, 310), 0u);
    // A spent key stays in MapItems, so indexes remain valid; its X marks it as used.
    EXPECT_EQ(MapItems[key].X, UsedKeyX);
}

// In world 2 the link word is the door's index itself. The map has one door, so 0 is found, 1 is
// just past the end, and each miss returns -1 and files a report.
TEST_F(KeysAndDoors, ForestLinksNameDoorsByAnIndexTheMapHas) {
    WorldNumber = 2;
    map_->AddDoor(0, {100, 100, 120, 140});
    EXPECT_EQ(FindKeyDoor(0, 0, 0, 0), 0);
    ClearErrorTrail();
    EXPECT_EQ(FindKeyDoor(0, 0, 0, 1), -1);
    EXPECT_EQ(FindKeyDoor(0, 0, 0, 99), -1);
    EXPECT_EQ(ReportsInErrorTrail(), 2);
}

TEST_F(KeysAndDoors, ClientUnlocksOnlyWhatTheMapHas) {
    AddPrisonDoor(600, 300);
    const int32_t key = AddKey(0, {}, {{0, 600, 322, 21}});
    LockKeyDoors();
    // Added after LockKeyDoors, so no door was ever looked up for it; unlocking must step over it
    // and still open the real door.
    MapItems[key].DoorLinks.push_back({0, 0, 0, 77}); // a link the binding never made
    // Only item 0 exists. Numbers outside the table, negative ones included, must change nothing.
    UnlockKeyDoorsNet(5);
    UnlockKeyDoorsNet(-1);
    EXPECT_TRUE(Doors[0].Locked);
    UnlockKeyDoorsNet(key);
    EXPECT_FALSE(Doors[0].Locked);
    EXPECT_EQ(BlockQuadsAt(670, 310), 1u) << "a client keeps its walk space";
}

// The distance is cut to a whole number before it is compared with 80: offsets (80, 12) give 80.9,
// which counts as 80 and is near, while 81 is not. The floor must match too, and a missing player
// or door is never near.
TEST_F(KeysAndDoors, NearADoorByTruncatedDistance) {
    const int32_t d = map_->AddDoor(0, {990, 990, 1010, 1010}); // its point (1000, 1000)
    map_->AddTestPlayer(1080, 1000, 0);
    map_->AddTestPlayer(1080, 1012, 0); // 80.9
    map_->AddTestPlayer(1081, 1000, 0);
    map_->AddTestPlayer(1000, 1000, 1);
    EXPECT_TRUE(IsNearDoor(0, d));
    EXPECT_TRUE(IsNearDoor(1, d));
    EXPECT_FALSE(IsNearDoor(2, d));
    EXPECT_FALSE(IsNearDoor(3, d));
    EXPECT_FALSE(IsNearDoor(4, d));
    EXPECT_FALSE(IsNearDoor(0, 1));
    WorldNumber = 3;
    // World 3 has a longer reach: the player 81 away is near now.
    EXPECT_TRUE(IsNearDoor(2, d));
}

// A free door opens over L steps once a visitor comes, stays open 50 steps after the last step with a
// visitor near, then closes over L steps.
TEST_F(KeysAndDoors, DoorsOpenHoldAndCloseOnTheirTimings) {
    // One world for each length: 40 steps in world 0 and 25 in world 3.
    for (uint32_t world : {0u, 3u}) {
        SCOPED_TRACE(world);
        WorldNumber = world;
        // Both counts restart, so the second round does not tick the first round's door or see its
        // player.
        DoorCount = 0;
        PlayerCount = 0;
        const int16_t length = world == 3 ? 25 : 40;
        const int32_t d = map_->AddDoor(0, {990, 990, 1010, 1010});
        // 50 from the door's point, within reach in both worlds.
        TPlayerRec &p = map_->AddTestPlayer(1050, 1000, 0);
        TickDoors();
        EXPECT_EQ(Doors[d].OpenStep, 1);
        for (int i = 1; i < length; ++i)
            TickDoors();
        EXPECT_EQ(Doors[d].OpenStep, length);
        EXPECT_FLOAT_EQ(Doors[d].Closed, 0.0f);
        // Both forms of the position are moved, so they agree on the player being far away.
        p.X = 5000;
        p.ExactX = 5000;
        // The hold counts from the last step with a visitor near: 49 further steps change nothing,
        // and the 50th already takes the first closing step.
        for (int i = 0; i < 49; ++i)
            TickDoors();
        EXPECT_EQ(Doors[d].OpenStep, length) << "held open";
        TickDoors();
        EXPECT_EQ(Doors[d].OpenStep, length - 1);
        for (int i = 1; i < length; ++i)
            TickDoors();
        EXPECT_EQ(Doors[d].OpenStep, 0);
        EXPECT_FLOAT_EQ(Doors[d].Closed, 1.0f);
    }
}

// Two players stand near door d0, and only the second holds its key. That key also opens d1, about
// 270 away from the holder.
TEST_F(KeysAndDoors, KeysGlowNearTheirDoorAndOpenItOnUse) {
    const int32_t d0 = AddPrisonDoor(600, 300);
    const int32_t d1 = AddPrisonDoor(900, 300);
    const int32_t key = AddKey(0, {}, {{0, 600, 322, 21}, {0, 900, 322, 21}});
    AddKey(1, {});
    LockKeyDoors();
    ASSERT_TRUE(Doors[d0].Locked && Doors[d1].Locked);
    TPlayerRec &other = map_->AddTestPlayer(Doors[d0].X - 30, Doors[d0].Y, 0);
    TPlayerRec &holder = map_->AddTestPlayer(Doors[d0].X + 30, Doors[d0].Y, 0);
    other.Inventory[0] = 1;
    other.InventoryCount = 1;
    holder.Inventory[0] = 1;
    // The door's key sits behind an unrelated one, so the glow has to land on slot 1 and removing
    // the key must leave item 1 in slot 0.
    holder.Inventory[1] = static_cast<uint16_t>(key);
    holder.InventoryCount = 2;
    for (int i = 0; i < 10; ++i)
        TickDoors();
    // A net 3 a step over ten steps gives 30. The unrelated key in slot 0 gets no glow.
    EXPECT_EQ(holder.InventoryFlags[1], 30) << "4 up, 1 down a step";
    EXPECT_EQ(holder.InventoryFlags[0], 0);
    EXPECT_EQ(BlockQuadsAt(Doors[d1].X, Doors[d1].Y), 1u);

    other.SwitchPress = 1;
    // Being near and pressing is not enough; the player who presses must carry a key linked to the
    // door.
    TickDoors();
    EXPECT_TRUE(Doors[d0].Locked) << "the other player holds no key of it";
    holder.SwitchPress = 1;
    TickDoors();
    EXPECT_FALSE(Doors[d0].Locked);
    // One use opens every door the key is linked to, including the one out of reach.
    EXPECT_FALSE(Doors[d1].Locked);
    EXPECT_EQ(BlockQuadsAt(Doors[d0].X, Doors[d0].Y), 0u);
    EXPECT_EQ(BlockQuadsAt(Doors[d1].X, Doors[d1].Y), 0u);
    ASSERT_EQ(holder.InventoryCount, 1);
    EXPECT_EQ(holder.Inventory[0], 1);
    EXPECT_EQ(MapItems[key].X, UsedKeyX);

    // A client's hints: 2 up near the door, 1 down a step.
    RelockKeyDoors(key);
    // Relocking restores the flag and the blocking quad together.
    EXPECT_TRUE(Doors[d0].Locked);
    EXPECT_EQ(BlockQuadsAt(Doors[d0].X, Doors[d0].Y), 1u);
    // Using the key took it out of the inventory, and the hints look only at carried keys, so it
    // is put back by hand.
    holder.Inventory[0] = static_cast<uint16_t>(key);
    holder.InventoryFlags[0] = 0;
    LocalPlayer1 = 1;
    for (int i = 0; i < 10; ++i)
        TickKeyHints();
    // Not 10, because the decrease finds 0 on the first step: that step leaves 2, and the other
    // nine add 1 each, 2 + 9 = 11.
    EXPECT_EQ(holder.InventoryFlags[0], 11);
}

TEST_F(KeysAndDoors, MarkersOfCarriedKeysPulseAndUsedOnesAreGone) {
    InstallGlRecorder();
    PutKeyFrame(9);
    // The view covers both markers, so a missing one cannot be blamed on clipping.
    ViewX = ViewY = 0;
    ViewWidth = 800, ViewHeight = 600;
    ClipWidth = 799, ClipHeight = 599;
    const int32_t carried = AddKey(0, {});
    const int32_t lying = AddKey(0, {});
    AddKey(100, {}); // gate keys have no marker
    MapItems[carried].X = 100, MapItems[carried].Y = 100;
    MapItems[lying].X = 300, MapItems[lying].Y = 100;
    TPlayerRec &p = map_->AddTestPlayer(0, 0, 0);
    p.Inventory[0] = static_cast<uint16_t>(carried);
    p.InventoryCount = 1;
    KeyGlowClock = 12; // (100 + 12 + 100) mod 50 = 12: half way up the pulse
    DrawKeys(0);
    // Two fans for three keys, in item order: the carried key first, then the lying one, which
    // does not pulse.
    ASSERT_EQ(Recorded.Fans.size(), 2u);
    const auto width = [](const TRecordedFan &f) { return f.Vertices[1].X - f.Vertices[0].X; };
    EXPECT_GT(width(Recorded.Fans[0]), width(Recorded.Fans[1]));
    // The key is still in the inventory here, so its X alone removes the marker.
    MapItems[carried].X = UsedKeyX;
    Recorded.Fans.clear();
    DrawKeys(0);
    EXPECT_EQ(Recorded.Fans.size(), 1u);
    FrameTable[SetMapKeys][9].reset();
}

} // namespace
