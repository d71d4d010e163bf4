/*
 * Exercises the list of things to draw on a floor: inserting nodes in raster order, emptying the
 * list, building it from the game's records and handing a node to the routine for its kind. The
 * build tests fill global records such as PlayerRecords, Bombs and Beasts, call BuildDrawList with
 * the number of the viewing player, and compare a plain copy of the list with the expected nodes.
 * Those globals outlive a test, so what is put in by hand is taken out again in the test's last
 * lines or in TearDown. CurrentFloor, WorldNumber, NetGame and IsServer steer a build and have to
 * be set before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/players.h"
#include "creatures/beasts.h"
#include "creatures/cast_beasts.h"
#include "data/map_data.h"
#include "tests/support/game_state_test.h"
#include "tests/support/map_fixture.h"
#include "world/draw_list.h"
#include "world/emitters.h"
#include "world/flying_objects.h"
#include "world/map_objects.h"
#include "world/pickups.h"
#include "world/traps.h"
#include "world/world_tables.h"

namespace {

static_assert(sizeof(TDrawNode::Index) >= sizeof(void *), "a node's index holds a whole address");

// The values of one node without its link, so that whole lists compare with ==. The last argument
// of InsertDrawNode, 0 in every call here, has no field in it and goes unchecked.
struct TNodeView {
    int16_t X, Y, Kind;
    intptr_t Index;
    int32_t Sub;
    bool operator==(const TNodeView &) const = default;
};

// Follows Next from the head and copies the values, so the result stays usable after the list is
// cleared or built again.
std::vector<TNodeView> Listed() {
    std::vector<TNodeView> v;
    for (const TDrawNode *n = DrawList; n != nullptr; n = n->Next)
        v.push_back({n->X, n->Y, n->Kind, n->Index, n->Sub});
    return v;
}

// The Index fields in list order.
std::vector<intptr_t> Order() {
    std::vector<intptr_t> v;
    for (const TNodeView &n : Listed())
        v.push_back(n.Index);
    return v;
}

// Drops the order but keeps how often a kind occurs, which a plain set would lose: 32 flames of
// one bomb have to count as 32.
std::multiset<int16_t> Kinds() {
    std::multiset<int16_t> k;
    for (const TNodeView &n : Listed())
        k.insert(n.Kind);
    return k;
}

// The draw list is global, so each test begins by emptying whatever an earlier one left in it.
class DrawListTest : public GameStateTest {
protected:
    void SetUp() override { ClearDrawList(); }
};

// Y decides first, then X, and a new node goes in front of those with the same key. In "rows
// first, then columns" node 3 at (0, 10) leads nodes 0 and 2 of the same row, while node 1 comes
// last because its Y is 20, although its X is only 10.
TEST_F(DrawListTest, InsertionKeepsRasterOrderAndPutsTheLatestOfEqualKeysFirst) {
    struct Insert {
        int32_t X, Y;
    };
    struct Case {
        const char *Name;
        std::vector<Insert> Inserts; // Index = insertion number
        std::vector<intptr_t> Expected;
    };
    const Case cases[] = {
        {"one node", {{5, 5}}, {0}},
        {"rows first, then columns", {{50, 10}, {10, 20}, {90, 10}, {0, 10}}, {3, 0, 2, 1}},
        {"a new head", {{10, 10}, {5, 5}}, {1, 0}},
        {"appended at the end", {{10, 10}, {10, 20}, {30, 20}}, {0, 1, 2}},
        {"equal keys: the later first", {{7, 7}, {7, 7}, {7, 7}}, {2, 1, 0}},
        {"equal keys inside the list", {{1, 1}, {7, 7}, {9, 9}, {7, 7}}, {0, 3, 1, 2}},
        {"negative before positive", {{0, 5}, {0, -5}, {-3, 5}}, {1, 2, 0}},
        {"16-bit wrap", {{0, 100}, {0, 40000}}, {1, 0}}, // 40000 is stored as -25536
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // One list serves all the cases; without this the nodes of the previous case would show up
        // in both the order and the count.
        ClearDrawList();
        for (size_t i = 0; i < c.Inserts.size(); ++i)
            InsertDrawNode(c.Inserts[i].X, c.Inserts[i].Y, 0, static_cast<intptr_t>(i), 0, 0);
        EXPECT_EQ(c.Expected, Order());
        EXPECT_EQ(static_cast<int32_t>(c.Inserts.size()), DrawNodeCount);
    }
}

TEST_F(DrawListTest, ClearEmptiesTheListAndNodesAreReused) {
    // The 300 nodes fall on 17 * 5 = 85 different points, so the count has to include nodes with
    // equal keys.
    for (int i = 0; i < 300; ++i)
        InsertDrawNode(i % 17, i % 5, 1, i, 0, 0);
    EXPECT_EQ(300, DrawNodeCount);
    ClearDrawList();
    EXPECT_EQ(nullptr, DrawList);
    EXPECT_EQ(0, DrawNodeCount);
    ClearDrawList(); // already empty
    // A link left over from the 300 earlier nodes would show here as a second entry, or below as a
    // Next that is not null.
    InsertDrawNode(3, 4, 2, 9, 1, 0);
    ASSERT_EQ(1u, Listed().size());
    EXPECT_EQ((TNodeView{3, 4, 2, 9, 1}), Listed()[0]);
    EXPECT_EQ(nullptr, DrawList->Next);
}

// A one-floor map with a viewer and every kind of mover on floor 0.
class BuildListTest : public DrawListTest {
protected:
    BuildListTest() : map(2, 10, 10) {}
    void SetUp() override {
        DrawListTest::SetUp();
        CurrentFloor = 0;
        NetGame = 0;
        IsServer = 0;
    }
    // Frees the flying objects a test has linked in with new, so such a test hands over their
    // ownership. Records that live on a test's own stack, like the cast beasts, are not handled
    // here and have to be unhooked by the test itself.
    void TearDown() override {
        Beasts.clear();
        BeastCount = 0;
        NetGame = IsServer = 0;
        for (TFlyingObject *o = FlyingObjects; o != nullptr;) {
            // The link has to be read before the object that holds it is deleted.
            TFlyingObject *next = o->Next;
            delete o;
            o = next;
        }
        FlyingObjects = nullptr;
        DrawListTest::TearDown();
    }
    // Appends a beast and keeps BeastCount equal to the size of Beasts. The defaults give a beast
    // that stands idle on the ground of floor 0.
    void AddBeast(int32_t kind, int32_t x, int32_t y, int32_t z = 0, uint8_t attacking = 0,
                  uint8_t moving = 0, int32_t floor = 0) {
        TBeastRec &b = Beasts.emplace_back();
        b.Kind = kind, b.X = x, b.Y = y, b.Z = z, b.Attacking = attacking, b.Moving = moving, b.Floor = floor;
        BeastCount = static_cast<uint32_t>(Beasts.size());
    }
    MapFixture map;
};

// Who is listed depends on floor, visibility and teleport. For viewer 0 the Magician is left out,
// and the teleporting player stands at his point of departure while TeleportTime is 49; he comes
// first because Y 60 sorts before Y 100. From 50 on he is listed at (400, 100).
TEST_F(BuildListTest, PlayersByFloorVisibilityAndTeleport) {
    map.AddTestPlayer(100, 100, 0);                        // 0: here
    map.AddTestPlayer(200, 100, 1);                        // 1: another floor
    TPlayerRec &magician = map.AddTestPlayer(300, 100, 0); // 2: invisible Magician
    magician.HeroClass = 2;
    magician.SpecialActive = 1;
    TPlayerRec &leaving = map.AddTestPlayer(400, 100, 1); // 3: teleporting from another floor
    leaving.Teleporting = 1;
    leaving.TeleportFrom[0] = 50, leaving.TeleportFrom[1] = 60;
    leaving.TeleportTime = 49;

    BuildDrawList(0);
    EXPECT_EQ((std::vector<TNodeView>{{50, 60, 0, 3, 0}, {100, 100, 0, 0, 0}}), Listed());

    leaving.TeleportTime = 50; // from halfway on at its position, whatever its floor
    BuildDrawList(2);          // the Magician sees himself
    EXPECT_EQ((std::vector<TNodeView>{{100, 100, 0, 0, 0}, {300, 100, 0, 2, 0}, {400, 100, 0, 3, 0}}),
              Listed());

    // The viewer's own Magician disappears as well, since his record is not marked FromServer;
    // being the viewer does not exempt him.
    NetGame = 1; // a client draws only players the host has sent
    PlayerRecords[0].FromServer = 1;
    BuildDrawList(2);
    EXPECT_EQ((std::vector<TNodeView>{{100, 100, 0, 0, 0}}), Listed());
}

// Both nodes have the key (120, 80), so their order comes from the build alone: pickups go in
// after players, and the later of two equal keys comes first in the list. The Index of 1 is the
// pickup's slot in Pickups, not its rank among those listed.
TEST_F(BuildListTest, APickupOnAPlayersPointIsDrawnUnderThePlayer) {
    map.AddTestPlayer(120, 80, 0);
    PickupCount = 3;
    Pickups[0] = TPickup{0, 120, 80, 0, 0}; // sword: ground pass only
    Pickups[1] = TPickup{3, 120, 80, 0, 0}; // boots
    Pickups[2] = TPickup{2, 10, 10, 0, 1};  // mana on another floor
    BuildDrawList(0);
    EXPECT_EQ((std::vector<TNodeView>{{120, 80, DrawKindPickup, 1, 0}, {120, 80, DrawKindPlayer, 0, 0}}),
              Listed());
    PickupCount = 0;
}

// Index and Sub name a record by its place in its container, so entries that are skipped still
// count: the burning bomb is 1 because the one with a fuse is 0, and the sprung trap is 1 behind
// the laid one.
TEST_F(BuildListTest, StonesFlamesFireTrapsSuckersAndSteam) {
    Projectiles[4] = std::make_unique<TProjectile>();
    Projectiles[4]->Stones[2].Life = 10;
    // Coordinates are cut to whole numbers, not rounded: 30.9 becomes 30 and 40.2 becomes 40.
    Projectiles[4]->Stones[2].X = 30.9f, Projectiles[4]->Stones[2].Y = 40.2f;
    Projectiles[5] = std::make_unique<TProjectile>();
    Projectiles[5]->Floor = 1;
    Projectiles[5]->Stones[0].Life = 10;

    TBomb fuse; // still burning its fuse: no flames
    fuse.Fuse = 5;
    TBomb fire;
    fire.Fuse = 0;
    for (int i = 0; i < 32; ++i)
        fire.Flames[i].X = 500 + i, fire.Flames[i].Y = 600;
    Bombs.push_back(fuse);
    Bombs.push_back(fire);

    TFireTrap sprung;
    sprung.X = 200, sprung.Y = 300, sprung.Sprung = 1;
    // The flames of a trap are offsets from the trap, unlike those of a bomb, which are map
    // positions. Flame 9 is therefore expected at 200 + 9 = 209 and 300 - 20 = 280.
    for (int i = 0; i < 10; ++i)
        sprung.Flames[i].X = static_cast<int16_t>(i), sprung.Flames[i].Y = -20;
    TFireTrap laid = sprung;
    // The laid trap keeps its copied flames, yet the count of 10 flame nodes below allows for
    // those of the sprung trap alone.
    laid.Sprung = 0;
    FireTraps = {laid, sprung};
    FireTrapCount = 2;

    TManaSuckerFlight flight;
    flight.CurX = 70, flight.CurY = 71;
    ManaSuckerFlights = {flight};
    ManaSuckerFlightCount = 1;
    ManaSuckerShots = {flight};
    ManaSuckerShotCount = 1;

    BuildDrawList(0);
    const std::vector<TNodeView> nodes = Listed();
    EXPECT_EQ(1, std::count(nodes.begin(), nodes.end(), TNodeView{30, 40, DrawKindStone, 4, 2}));
    EXPECT_EQ(32u, Kinds().count(DrawKindBombFlame));
    EXPECT_EQ(1, std::count(nodes.begin(), nodes.end(), TNodeView{531, 600, DrawKindBombFlame, 1, 31}));
    // Sorted 30 below the trap's own Y of 300.
    EXPECT_EQ(1, std::count(nodes.begin(), nodes.end(), TNodeView{200, 330, DrawKindFireTrap, 1, 0}));
    EXPECT_EQ(10u, Kinds().count(DrawKindFireTrapFlame));
    EXPECT_EQ(1, std::count(nodes.begin(), nodes.end(), TNodeView{209, 280, DrawKindFireTrapFlame, 1, 9}));
    // Flights and shots use the same record type and the same index here, so the kind alone tells
    // them apart. Both are listed one below their CurY of 71.
    EXPECT_EQ(1, std::count(nodes.begin(), nodes.end(), TNodeView{70, 72, DrawKindSuckerFlight, 0, 0}));
    EXPECT_EQ(1, std::count(nodes.begin(), nodes.end(), TNodeView{70, 72, DrawKindSuckerShot, 0, 0}));
    EXPECT_EQ(0u, Kinds().count(DrawKindSteam));

    WorldNumber = 3; // steam of every trap, on any floor
    TrapCount = 2;
    // Steam is listed 20 below its trap, so the first trap gives Y 40. That is the row of the
    // stone at (30, 40), and the steam has to sort ahead of it.
    Traps[0].X = 10, Traps[0].Y = 20, Traps[1].Floor = 1, Traps[1].Y = 500;
    BuildDrawList(0);
    EXPECT_EQ(2u, Kinds().count(DrawKindSteam));
    EXPECT_EQ(DrawKindSteam, Listed().front().Kind);
    EXPECT_EQ(40, Listed().front().Y);
    ClearMapObjects();
    TrapCount = 0;
    Traps[0] = Traps[1] = TTrap{};
}

// A crowded floor (players, stones, burning bombs and pickups, many of them on the same points) comes out
// of the build in exactly the order that inserting its nodes one by one, as the build collects them,
// gives.
TEST_F(BuildListTest, ACrowdedFloorIsOrderedAsOneByOneInsertion) {
    // The 1080 nodes share 24 points, X from 100 to 130 and Y from 100 to 150 in steps of ten, so
    // nearly all of the order rests on how equal keys are settled.
    for (int i = 0; i < 7; ++i)
        map.AddTestPlayer(100 + i % 3 * 10, 100 + i % 2 * 10, 0);
    for (int s = 0; s < 3; ++s) {
        Projectiles[s] = std::make_unique<TProjectile>();
        for (int k = 0; k < 21; ++k) {
            TStone &stone = Projectiles[s]->Stones[k];
            stone.Life = k % 4 == 0 ? 0 : 10;
            stone.X = static_cast<float>(100 + k % 3 * 10), stone.Y = static_cast<float>(100 + k % 5 * 10);
        }
    }
    for (int b = 0; b < 40; ++b) {
        TBomb &bomb = Bombs.emplace_back();
        // Every fifth bomb still has a fuse and gives no flames, which leaves 32 of the 40
        // burning.
        bomb.Fuse = b % 5 == 0 ? 3 : 0;
        for (int f = 0; f < 32; ++f)
            bomb.Flames[f].X = 100 + (b + f) % 4 * 10, bomb.Flames[f].Y = 100 + (b * 7 + f) % 6 * 10;
    }
    PickupCount = 4;
    // The kinds run 2, 3, 4, 2 and so avoid kind 0, which the build does not list.
    for (int i = 0; i < 4; ++i)
        Pickups[i] = TPickup{static_cast<uint8_t>(2 + i % 3), static_cast<uint16_t>(100 + i * 10), 110, 0, 0};

    BuildDrawList(0);
    const std::vector<TNodeView> built = Listed();

    // The copy in built does not depend on the nodes, so the list can be emptied and filled again
    // for the comparison.
    ClearDrawList();
    for (int i = 0; i < 7; ++i)
        InsertDrawNode(PlayerRecords[i].X, PlayerRecords[i].Y, DrawKindPlayer, i, 0, 0);
    // The order of these loops matters: players, stones, flames, pickups. Since the latest of
    // equal keys comes first, swapping two groups would turn round every tie between them.
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 21; ++k)
            if (Projectiles[s]->Stones[k].Life > 0)
                InsertDrawNode(static_cast<int32_t>(Projectiles[s]->Stones[k].X),
                               static_cast<int32_t>(Projectiles[s]->Stones[k].Y), DrawKindStone, s, k, 0);
    // Counts the bombs with a fuse too, because a flame's Index is the bomb's position in Bombs.
    int ordinal = 0;
    for (const TBomb &bomb : Bombs) {
        if (bomb.Fuse <= 0)
            for (int f = 0; f < 32; ++f)
                InsertDrawNode(bomb.Flames[f].X, bomb.Flames[f].Y, DrawKindBombFlame, ordinal, f, 0);
        ++ordinal;
    }
    for (int i = 0; i < 4; ++i)
        InsertDrawNode(Pickups[i].X, Pickups[i].Y, DrawKindPickup, i, 0, 0);
    // Of the 21 stones of a projectile, k = 0, 4, 8, 12, 16 and 20 are dead, leaving 15. The sum
    // is 7 + 45 + 1024 + 4 = 1080.
    EXPECT_EQ(built.size(), 7u + 3 * 15 + 32 * 32 + 4);
    EXPECT_EQ(built, Listed());
    PickupCount = 0;
    ClearMapObjects();
}

// The same four emitters, all at (100, 100), give different nodes in each world. In worlds 0 and 2
// kind 60 is listed 80 lower and kind 61 at 28 to the right and 14 down; in world 1 kinds 60, 61
// and 710 all move 10 down and share one key; world 3 lists none.
TEST_F(BuildListTest, EmittersByWorld) {
    struct TEmit {
        uint16_t Kind;
        int16_t LinkId;
    };
    const TEmit emitters[] = {{60, 3}, {61, 4}, {62, -1}, {710, 5}};
    EmitterCount = 4;
    for (int i = 0; i < 4; ++i) {
        Emitters[i] = TEmitter{};
        Emitters[i].X = 100, Emitters[i].Y = 100;
        Emitters[i].Kind = emitters[i].Kind;
        Emitters[i].LinkId = emitters[i].LinkId;
    }
    struct Case {
        uint32_t World;
        std::vector<TNodeView> Expected;
    };
    const Case cases[] = {
        {0, {{128, 114, 4, 1, 0}, {100, 180, 4, 0, 0}}},
        {1, {{100, 110, 4, 0, 0}, {100, 110, 4, 1, 0}, {100, 110, 4, 3, 0}}},
        {2, {{100, 114, 4, 2, 0}, {128, 114, 4, 1, 0}, {100, 180, 4, 0, 0}}},
        {3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.World);
        WorldNumber = c.World;
        BuildDrawList(0);
        std::vector<TNodeView> nodes = Listed();
        if (c.World == 1) // equal keys come in reverse order of insertion
            std::reverse(nodes.begin(), nodes.end());
        EXPECT_EQ(c.Expected, nodes);
    }
    EmitterCount = 0;
}

// Flying objects and cast beasts hang in linked lists and have no slot number, so their nodes
// carry the record's address in Index. A narrower Index would cut that address, which the
// static_assert at the top rules out.
TEST_F(BuildListTest, ListHeldRecordsKeepTheirWholeAddress) {
    auto *first = new TFlyingObject;
    first->X = 33.7f, first->Y = 12.2f;
    auto *second = new TFlyingObject;
    second->X = 5.0f, second->Y = 900.0f;
    first->Next = second;
    second->Prev = first;
    FlyingObjects = first;

    // The master stands on another floor and is not listed, but his beast on floor 0 is: a cast
    // beast is judged by its own floor. The one with AppearTime 12 has not yet appeared and is
    // left out.
    TPlayerRec &master = map.AddTestPlayer(0, 0, 1);
    master.HeroClass = 1;
    TCastBeast landed, appearing, elsewhere;
    landed.AppearTime = 0, landed.X = 60, landed.Y = 61;
    appearing.AppearTime = 12;
    elsewhere.AppearTime = 0, elsewhere.Floor = 1;
    landed.Next = &appearing;
    appearing.Next = &elsewhere;
    master.CastBeasts = &landed;

    BuildDrawList(0);
    const std::vector<TNodeView> nodes = Listed();
    ASSERT_EQ(3u, nodes.size());
    // X 33.7 is cut to 33, while Y 12.2 ends up as 11, one above the object's own row.
    EXPECT_EQ((TNodeView{33, 11, DrawKindFlyingObject, DrawHandle(first), 0}), nodes[0]);
    EXPECT_EQ((TNodeView{60, 61, DrawKindCastBeast, DrawHandle(&landed), 0}), nodes[1]);
    EXPECT_EQ(second, DrawHandleRecord<TFlyingObject>(nodes[2].Index));
    // The cast beasts are locals of this test, so the player must not keep a pointer to them after
    // it returns.
    master.CastBeasts = nullptr;
}

// Beasts of every kind, on the ground and in the air, in each world on a host and on a client: the host
// draws its own by what they do, a client what the frames sent.
TEST_F(BuildListTest, HostAndClientInsertTheirOwnBeastKinds) {
    // Each kind appears twice: idle on the ground at X 100 + kind, and raised, attacking and
    // moving at X 200 + kind.
    for (int32_t kind = 0; kind <= 7; ++kind) {
        AddBeast(kind, 100 + kind, 100, 0, 0, 0);
        AddBeast(kind, 200 + kind, 100, 5, 1, 1); // raised, attacking, moving
    }
    AddBeast(0, 300, 100, 5, 1, 1, 1); // on another floor
    AddBeast(5, 400, 100, 0, 0, 0, 1); // a ghost on another floor
    TPlayerRec &master = map.AddTestPlayer(0, 0, 0);
    master.HeroClass = 1;
    TCastBeast pet;
    pet.AppearTime = 0;
    master.CastBeasts = &pet;

    const std::set<int16_t> hostOnly = {3, 12, 13, 14, 15, 16}, clientOnly = {18, 19, 20};
    struct Case {
        uint32_t World;
        bool Client;
        std::multiset<int16_t> Expected;
    };
    const Case cases[] = {
        {0, false, {0, 3, 3, 3, 12, 12, 13, 16, 17}},
        {1, false, {0, 3, 3, 3, 14, 14, 15, 16, 17}},
        {2, false, {0, 3, 3, 3, 16, 17}},
        {3, false, {0, 3, 3, 3, 12, 12, 16, 17}},
        {0, true, {0, 17, 17}},
        {1, true, {0, 17, 18, 18, 18}},
        {2, true, {0, 17, 19, 19}},
        {3, true, {0, 17, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "world " << c.World << (c.Client ? " client" : " host"));
        WorldNumber = c.World;
        // NetGame 1 with IsServer 0 makes a client; with NetGame 0 the game draws as a host does.
        NetGame = c.Client ? 1 : 0;
        IsServer = 0;
        // A client skips players the host has not sent, so without this mark the player's 0 would
        // be absent from the client rows.
        master.FromServer = 1;
        BuildDrawList(0);
        const std::multiset<int16_t> kinds = Kinds();
        EXPECT_EQ(c.Expected, kinds);
        for (int16_t k : c.Client ? hostOnly : clientOnly)
            EXPECT_EQ(0u, kinds.count(k)) << "kind " << k;
    }
    // A host drawing an attacking raised spider in worlds 0 and 3 lists it twice.
    WorldNumber = 0;
    NetGame = 0;
    BuildDrawList(0);
    const std::vector<TNodeView> nodes = Listed();
    // X 200 belongs to the raised beast of kind 0 alone, as the others start at 201.
    EXPECT_EQ(2, std::count_if(nodes.begin(), nodes.end(), [](const TNodeView &n) { return n.X == 200; }));
    master.CastBeasts = nullptr;
}

// Swaps the table of drawing routines for recorders and sends nodes of various kinds through
// DrawListNode. Kinds 0, 10 and 22 reach a routine; 7, 23 and -1 have to pass without a call, so
// both a null entry and a kind outside the table are skipped.
TEST_F(DrawListTest, EachKindReachesItsDrawerAndOthersDrawNothing) {
    // Static because the recorder has to convert to a plain function pointer, which a lambda with
    // captures cannot do. It therefore survives a repeated run and is cleared first.
    static std::vector<std::string> calls;
    calls.clear();
    TDrawNodeRoutine saved[DrawKindCount];
    std::copy(std::begin(DrawNodeRoutines), std::end(DrawNodeRoutines), saved);
    EXPECT_EQ(nullptr, DrawNodeRoutines[DrawKindNothing]);
    for (TDrawNodeRoutine &r : DrawNodeRoutines)
        r = [](const TDrawNode &n) {
            calls.push_back(std::to_string(n.Kind) + ":" + std::to_string(n.Index) + "/" +
                            std::to_string(n.Sub));
        };
    DrawNodeRoutines[DrawKindNothing] = nullptr;
    for (int16_t kind : {0, 7, 10, 22, 23, -1}) {
        TDrawNode n;
        n.Kind = kind;
        n.Index = 40;
        n.Sub = 2;
        DrawListNode(n);
    }
    // The table is global; left as it is, later drawing would end up in the recorders.
    std::copy(std::begin(saved), std::end(saved), DrawNodeRoutines);
    EXPECT_EQ((std::vector<std::string>{"0:40/2", "10:40/2", "22:40/2"}), calls);
}

} // namespace
