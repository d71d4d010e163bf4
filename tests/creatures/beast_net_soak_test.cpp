// Demo levels of the caves and the forest run with their bats, frogs, ghosts and snakes; and a host's
// beasts, written for a client and applied on a client's list that starts empty, show the client the
// same beasts (kinds, places, pictures) as the host sees, step after step.
#include "tests/support/game_state_test.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/walk_tests.h"
#include "core/window_layout.h"
#include "creatures/beast_net.h"
#include "creatures/beast_steps.h"
#include "creatures/beasts.h"
#include "creatures/ghost.h"
#include "creatures/spawners.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "net/server_frame.h"
#include "platform/gl.h"
#include "world/world_tables.h"

namespace {

// Runs whole demo levels for many steps with the game's own updates of beasts and spawners. One
// test follows the beasts and checks that they stay where their kind may be. The other plays host
// and client in one process: the global beast list is swapped between the two sides in each step,
// the host's entries are applied to the client's list, and what both would show is compared. The
// network flags must match the side whose list is in place, because the updates and the comparison
// depend on them.
class DemoBeasts : public GameStateTest {
protected:
    void SetUp() override {
        // Loading a level may call GL, and there is no context here, so each entry gets a function
        // that does nothing.
        FillGlTableWithNoOps(gl);
        InitDirectionTables();
        InitEaseTable();
        // The paths have to be set before the packs are opened.
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        PakPath = DataPath;
        OpenDataPaks();
        NetGame = IsServer = 0;
        RandSeed = 4242;
        FrameTicks = 1;
    }
    void TearDown() override {
        PrevBeasts.clear();
        NetGame = IsServer = 0;
        CloseDataPaks();
    }
    // Takes the next free player record and blanks it first, so that nothing of an earlier player
    // remains. The index is the count from before the increase.
    TPlayerRec &Viewer(int32_t x, int32_t y) {
        TPlayerRec &p = PlayerRecords[PlayerCount];
        p = TPlayerRec{};
        p.Index = PlayerCount++;
        p.HeroClass = 6;
        p.X = x;
        p.Y = y;
        p.Mana = p.MaxMana = 100;
        p.ViewSize[0] = 640;
        p.ViewSize[1] = 480;
        return p;
    }
};

int32_t MapW() {
    return static_cast<int32_t>(MapWidth) * CellSize;
}
int32_t MapH() {
    return static_cast<int32_t>(MapHeight) * CellSize;
}

TEST_F(DemoBeasts, CavesAndForestKeepTheirFlyersSwimmersAndSnakesInBounds) {
    for (const char *name : {"MAP03_01.MPK", "MAP02_01.MPK"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(LoadMap(DataPath + name, true, false, false));
        ASSERT_GT(WalkPointCount, 0u);
        for (uint32_t s = 0; s < BeastSpawnerCount; ++s)
            ASSERT_TRUE(BeastCanStand(BeastSpawners[s].X, BeastSpawners[s].Y, BeastSpawners[s].Floor))
                << "spawner " << s;
        TPlayerRec &p = Viewer(StartPoints[0].X, StartPoints[0].Y);
        std::set<int32_t> kinds;
        int32_t swims = 0, flights = 0, arcs = 0;
        for (int step = 0; step < 4000; ++step) {
            UpdateBeasts();
            UpdateBeastSpawners();
            p.Mana = 100;
            // Eight moves in 4000 steps, each from a multiple of 173 and 97 wrapped to stay 150
            // units from the map's edges. At step 750 step / 500 is 1, which gives (323, 247) on a
            // map large enough not to wrap.
            if (step % 500 == 250) { // he walks about
                p.X = 150 + (step / 500 * 173) % (MapW() - 300);
                p.Y = 150 + (step / 500 * 97) % (MapH() - 300);
            }
            for (const TBeastRec &b : Beasts) {
                kinds.insert(b.Kind);
                ASSERT_GE(b.Floor, 0);
                ASSERT_LT(static_cast<uint32_t>(b.Floor), MapLayerCount);
                switch (b.Kind) {
                case BeastGhost:
                    // Ghosts are allowed up to 100 units beyond the map; the other kinds checked
                    // here are not.
                    ASSERT_TRUE(b.X >= -100 && b.X <= MapW() + 100 && b.Y >= -100 && b.Y <= MapH() + 100);
                    break;
                case BeastSnake:
                    ASSERT_TRUE(b.Snake->HeadX >= 0 && b.Snake->HeadX < MapW() && b.Snake->HeadY >= 0 &&
                                b.Snake->HeadY < MapH());
                    // Counts the steps at which a snake's Step is 0, summed over the snakes, to
                    // show that they keep moving on.
                    arcs += b.Snake->Step == 0;
                    break;
                case BeastBat:
                    ASSERT_TRUE(b.X >= 0 && b.X < MapW() && b.Y >= 0 && b.Y < MapH());
                    flights += b.Moving;
                    break;
                case BeastFrog:
                    // In the middle of a jump or swim a frog may be over ground where it could not
                    // rest, so only a still one is checked.
                    ASSERT_TRUE(b.Moving || BeastInWalkSpace(b.X, b.Y, b.Floor)) << b.X << "," << b.Y;
                    swims += b.InWater;
                    break;
                default:
                    break;
                }
            }
        }
        // Without these counts the checks above would also pass on a level where the beasts never
        // appeared or never moved.
        if (WorldNumber == 1) {
            EXPECT_TRUE(kinds.count(BeastBat) && kinds.count(BeastFrog));
            EXPECT_GT(flights, 0);
            EXPECT_GT(swims, 0);
        } else {
            EXPECT_TRUE(kinds.count(BeastGhost) && kinds.count(BeastSnake));
            EXPECT_GT(arcs, 5);
        }
        FreeMap();
    }
}

// The standable point nearest (x, y) on floor 0, searched in growing squares (the level's layout may
// change around it).
bool StandableNear(int32_t &x, int32_t &y) {
    // Only the border of each square is tested, since the smaller squares have covered its inside;
    // r = 0 tests the point itself. If nothing is found within 296 units, x and y stay as they
    // were.
    for (int32_t r = 0; r < 300; r += 4)
        for (int32_t dy = -r; dy <= r; dy += 4)
            for (int32_t dx = -r; dx <= r; dx += 4)
                if ((std::abs(dx) == r || std::abs(dy) == r) && BeastCanStand(x + dx, y + dy, 0)) {
                    x += dx;
                    y += dy;
                    return true;
                }
    return false;
}

// What a player sees of a beast: its kind, floor, place and picture; of a snake its body.
using TSeen = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>;

TSeen SeenOf(const TBeastRec &b) {
    if (b.Kind == BeastSnake && b.Snake) {
        // The whole body is folded into one number: head 3 and step 80 start it at 3080.
        // Multiplying by 31 for each segment makes their order count, and unsigned arithmetic may
        // wrap without harm.
        uint32_t body = static_cast<uint32_t>(b.Snake->Head * 1000 + b.Snake->Step);
        for (const TSnakeSegment &s : b.Snake->Segments)
            body = body * 31u + static_cast<uint32_t>(s.AX * 7 + s.AY * 5 + s.BX * 3 + s.BY + s.Ground * 11);
        return {b.Kind, 0, b.Snake->BodyFrame, static_cast<int32_t>(body), 0, 0};
    }
    // On a client a ghost's picture is in its flight record, on the host in the beast. The flags
    // are read at the time of the call, so they must be set for the right side first.
    const int32_t frame = b.Kind == BeastGhost && b.Ghost && NetGame && !IsServer ? b.Ghost->FrameA : b.Frame;
    // Only the low eight bits of the id are compared: 300 and 44 count as the same.
    return {b.Kind, b.Floor, b.X, b.Y, frame, b.Id & 0xFF};
}

TEST_F(DemoBeasts, AClientSeesTheHostsBeastsStepByStep) {
    ASSERT_TRUE(LoadMap(DataPath + "MAP02_01.MPK", true, false, false));
    // Besides the forest's own ghosts, snakes and motes: one beast of every other kind.
    struct TPut {
        int32_t kind, x, y;
    };
    for (const TPut &put : {TPut{BeastSpider, 420, 240}, TPut{BeastScorpion, 600, 260},
                            TPut{BeastRat, 700, 280}, TPut{BeastBat, 500, 200}, TPut{BeastFrog, 330, 560},
                            TPut{BeastGhost, 400, 300}, TPut{BeastSnake, 620, 300}}) {
        // Copies, because the search moves them to the place it finds.
        int32_t x = put.x, y = put.y;
        ASSERT_TRUE(StandableNear(x, y)) << put.kind;
        ASSERT_TRUE(SpawnBeast(0, x, y, put.kind, 2, -1));
    }
    TPlayerRec &p = Viewer(StartPoints[0].X, StartPoints[0].Y);
    NetGame = 1;
    std::vector<TBeastRec> host, client;
    std::set<int32_t> shown;
    int32_t hidden = 0;
    for (int step = 0; step < 1000; ++step) {
        IsServer = 1;
        UpdateBeasts();
        UpdateBeastSpawners();
        p.Mana = 100;
        // The origin goes through -100, 20, 140 and 260 across and -60, 20 and 100 down. The two
        // change at different steps, so beasts keep entering and leaving the view.
        p.ViewOrigin[0] = static_cast<int16_t>((step / 150 % 4) * 120 - 100); // the view wanders
        p.ViewOrigin[1] = static_cast<int16_t>((step / 220 % 3) * 80 - 60);
        TBeastFrameEntries entries;
        WriteBeastEntries(0, -1, entries);
        std::vector<TSeen> expected;
        for (int32_t i = 0; i < static_cast<int32_t>(Beasts.size()); ++i) {
            const TBeastRec &b = Beasts[static_cast<size_t>(i)];
            // Motes are not expected on the client; the check at the end makes sure that none ever
            // got there.
            if (b.Kind == BeastMote)
                continue;
            if (!IsBeastInView(i, 0, -1)) {
                ++hidden;
                continue;
            }
            TSeen seen = SeenOf(b);
            // During a turn the host works out two directions and a blend. The client's picture
            // must be the first of them, 134 + 5 * d1, so direction 1 is frame 139.
            if (b.Kind == BeastGhost) {
                int32_t d1 = 0, d2 = 0, blend = 0;
                if (GhostTurnFade(b, d1, d2, blend))
                    std::get<4>(seen) = 134 + 5 * d1;
            }
            expected.push_back(seen);
        }

        // The host's list is put aside before the client's takes its place. From here to the swap
        // back, Beasts means what the client knows.
        host = std::move(Beasts);
        Beasts = std::move(client);
        IsServer = 0;
        ApplyBeastEntries(entries);
        AnimateGhostsNet();
        std::vector<TSeen> actual;
        for (const TBeastRec &b : Beasts) {
            actual.push_back(SeenOf(b));
            shown.insert(b.Kind);
            ASSERT_TRUE(b.Kind != BeastGhost || b.Ghost) << "a ghost needs its flight record to be drawn";
            ASSERT_TRUE(b.Kind != BeastSnake || b.Snake) << "a snake needs its body to be drawn";
        }
        client = std::move(Beasts);
        // The host's list must be back before the next step, or its update would run on the
        // client's beasts.
        Beasts = std::move(host);

        // The two lists need not keep their beasts in the same order, so only their contents are
        // compared.
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        ASSERT_EQ(actual, expected) << "step " << step;
    }
    for (int32_t kind : {BeastSpider, BeastScorpion, BeastSnake, BeastRat, BeastGhost, BeastBat, BeastFrog})
        EXPECT_TRUE(shown.count(kind)) << "kind " << kind << " never shown";
    EXPECT_FALSE(shown.count(BeastMote));
    // Shows that the view test really left beasts out; otherwise the comparison would say nothing
    // about beasts that drop out of sight.
    EXPECT_GT(hidden, 0) << "the view never left a beast out";
}

} // namespace
