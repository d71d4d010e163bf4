// The demo data is the only data the game has, so every level of it must be complete and winnable. This
// check loads each level map of the generated data folder as the game does and proves it: the world of
// its campaign slot, start points in the walk space, containers holding the gate-key parts, a key door
// worked from both sides that shuts the exit gate off, and walk paths from every start point to
// everything a hero must reach. It writes a top view of every map beside the build (map_pictures/) for a
// person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/random.h"
#include "core/walk_tests.h"
#include "creatures/walk_paths.h"
#include "creatures/walk_space.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "platform/files.h"
#include "platform/gl.h"
#include "render/lights.h"
#include "tests/support/error_trail.h"
#include "tests/support/game_state_test.h"
#include "tools/lib/map_pictures.h"
#include "world/floors.h"
#include "world/light_sampling.h"
#include "world/world_tables.h"

namespace {

bool Reaches(const TStartPoint &s, int32_t x, int32_t y, int32_t floor) {
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    float length = 0;
    return FindWalkPath(s.X, s.Y, static_cast<uint8_t>(s.Floor), x, y, static_cast<uint8_t>(floor), nodes,
                        count, length);
}

bool ReachesContainer(const TStartPoint &s, const TContainer &c) {
    for (int k = 0; k < c.ApproachPointCount; ++k)
        if (!Reaches(s, c.ApproachPoints[k].X, c.ApproachPoints[k].Y, c.Floor))
            return false;
    return c.ApproachPointCount > 0;
}

bool ReachesGate(const TStartPoint &s) {
    return Reaches(s, ExitGate.TargetX, ExitGate.TargetY, ExitGate.Floor);
}

// The container holding the map item, or -1.
int32_t ContainerOf(uint32_t item) {
    for (int32_t c = 0; c < ContainerCount; ++c)
        for (int16_t k = 0; k < std::min<int16_t>(Containers[c].KeyCount, ContainerItemCapacity); ++k)
            if (Containers[c].Keys[k] == item)
                return c;
    return -1;
}

// A door with sides to work it from (a forest gate has none).
bool HasSides(const TDoor &d) {
    return d.SideA.X != 0 || d.SideA.Y != 0 || d.SideB.X != 0 || d.SideB.Y != 0;
}

// What a key spent on its doors does to the walk space, without a player to spend it.
void UnlockDoor(TDoor &door) {
    door.Locked = 0;
    RemoveWalkBlockQuad(static_cast<int16_t>(door.Floor), door.WalkBlock);
}

void UnlockEveryKeyDoor() {
    for (int32_t d = 0; d < DoorCount; ++d)
        if (Doors[d].Locked)
            UnlockDoor(Doors[d]);
    ReopenWalkLinks();
}

// A level map and what it must hold: its world and the fewest start points. Campaign maps keep their
// gate behind the key door. The tutorial moves its one start point along the course,
// floor by floor, and its hero alone takes the stairs: its walk paths are checked on the start's floor.
struct TLevelMap {
    std::string Name;
    int32_t World;
    uint32_t Starts;
    bool Campaign;
};

std::vector<TLevelMap> LevelMaps() {
    // Map files are named by campaign order (1 Prisons, 2 Forest, 3 Caves, 4 Rocks), worlds numbered
    // 0 Prisons, 1 Caves, 2 Forest, 3 Rocks.
    static const int32_t worlds[4] = {0, 2, 1, 3};
    std::vector<TLevelMap> maps;
    for (int digit = 1; digit <= 4; ++digit)
        for (int level = 1; level <= 5; ++level) {
            char name[16];
            std::snprintf(name, sizeof name, "MAP0%d_%02d.MPK", digit, level);
            maps.push_back({name, worlds[digit - 1], 7, true});
        }
    maps.push_back({"MAP01_06_CELLS.MPK", 0, 7, true});
    maps.push_back({"MAP03_06_DEEP DARK.MPK", 1, 7, true});
    maps.push_back({"TUTORIAL", 0, 1, false});
    return maps;
}

class DemoLevelContent : public GameStateTest {
protected:
    void SetUp() override {
        FillGlTableWithNoOps(gl);
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        PakPath = DataPath;
        OpenDataPaks();
        pictures_ = std::string(DUSKVORTH_BINARY_DIR) + "/map_pictures/";
        ASSERT_TRUE(MakeDirs(pictures_));
    }
    void TearDown() override { CloseDataPaks(); }
    std::string pictures_;
};

TEST_F(DemoLevelContent, EveryLevelIsCompleteAndWinnable) {
    int32_t smallest = 1 << 30, largest = 0;
    for (const TLevelMap &m : LevelMaps()) {
        SCOPED_TRACE(m.Name);
        ClearErrorTrail();
        const uint32_t reports = ReportedErrorCount;
        ASSERT_TRUE(LoadMap(DataPath + m.Name, true, false, false));
        EXPECT_EQ(WorldNumber, m.World);
        if (m.Campaign) {
            smallest = std::min<int32_t>(smallest, static_cast<int32_t>(MapWidth * MapHeight));
            largest = std::max<int32_t>(largest, static_cast<int32_t>(std::max(MapWidth, MapHeight)));
            // Positions travel over the network as at most 3795 units.
            EXPECT_LE(std::max(MapWidth, MapHeight), 59u);
        }

        // Every frame the map places resolves.
        for (uint32_t f = 0; f < MapLayerCount; ++f)
            for (int32_t x = 0; x <= MapMaxX; ++x)
                for (int32_t y = 0; y <= MapMaxY; ++y)
                    for (const TPlacedFrame &frame : MapCellAt(static_cast<int32_t>(f), x, y)->Frames)
                        ASSERT_NE(frame.FrameRec, nullptr) << "floor " << f << " cell " << x << "," << y;

        ASSERT_GE(StartPointCount, m.Starts);
        for (uint32_t s = 0; s < StartPointCount; ++s)
            EXPECT_TRUE(InWalkSpace(StartPoints[s].X, StartPoints[s].Y, StartPoints[s].Floor))
                << "start " << s;
        ASSERT_GE(ContainerCount, 3);
        ASSERT_TRUE(ExitGate.TargetX != 0 || ExitGate.TargetY != 0) << "the exit gate is placed";

        // The three gate-key parts, each in a container.
        std::vector<int32_t> partContainers;
        for (uint32_t i = 0; i < MapItemCount; ++i)
            if (MapItems[i].ItemType >= 100 && MapItems[i].ItemType <= 102) {
                EXPECT_GE(ContainerOf(i), 0) << "gate-key part " << MapItems[i].ItemType;
                partContainers.push_back(ContainerOf(i));
            }
        EXPECT_EQ(partContainers.size(), 3u);

        // The picture shows the level as it begins, its key doors locked.
        EXPECT_TRUE(WriteMapTopView(pictures_ + MapPictureName(m.Name)));

        // Doors locked by keys that lie in containers every start point reaches, worked from their sides:
        // both lie in the walk space and every start point on the door's floor reaches one of them. A
        // campaign map's key door is met with the doors shut; the tutorial's course opens its doors one
        // after another, in the order of their keys. A forest gate has no sides to work it from.
        std::vector<int32_t> keyDoors;
        for (int32_t d = 0; d < DoorCount; ++d)
            if (Doors[d].Locked)
                keyDoors.push_back(d);
        std::stable_sort(keyDoors.begin(), keyDoors.end(),
                         [](int32_t a, int32_t b) { return Doors[a].KeyItem < Doors[b].KeyItem; });
        int32_t lockedByKeys = 0;
        bool doorWithSides = false;
        for (const int32_t d : keyDoors) {
            TDoor &door = Doors[d];
            ASSERT_LT(door.KeyItem, MapItemCount) << "door " << d;
            const int32_t c = ContainerOf(door.KeyItem);
            if (c >= 0) { // not a key the tutorial hands out in a bag
                ++lockedByKeys;
                for (uint32_t s = 0; s < StartPointCount; ++s)
                    EXPECT_TRUE(ReachesContainer(StartPoints[s], Containers[c]))
                        << "key of door " << d << " start " << s;
            }
            if (HasSides(door)) {
                doorWithSides = true;
                EXPECT_TRUE(InWalkSpace(door.SideA.X, door.SideA.Y, door.Floor)) << "door " << d << " side A";
                EXPECT_TRUE(InWalkSpace(door.SideB.X, door.SideB.Y, door.Floor)) << "door " << d << " side B";
                for (uint32_t s = 0; s < StartPointCount; ++s)
                    if (StartPoints[s].Floor == door.Floor) {
                        EXPECT_TRUE(Reaches(StartPoints[s], door.SideA.X, door.SideA.Y, door.Floor) ||
                                    Reaches(StartPoints[s], door.SideB.X, door.SideB.Y, door.Floor))
                            << "door " << d << " start " << s;
                    }
            }
            if (!m.Campaign) {
                UnlockDoor(door);
                ReopenWalkLinks();
            }
        }
        EXPECT_GE(lockedByKeys, 1);
        // On a campaign map the key door shuts the exit gate off, while every gate-key part lies in
        // reach; a locked forest gate, which no one can work, shuts off nothing the level needs.
        if (m.Campaign) {
            for (int32_t c : partContainers)
                EXPECT_TRUE(c >= 0 && ReachesContainer(StartPoints[0], Containers[c]))
                    << "container " << c << " in reach with the key doors shut";
            EXPECT_EQ(ReachesGate(StartPoints[0]), !doorWithSides) << "the exit gate with the key doors shut";
        }

        // With the doors open every start point reaches every container and the gate.
        UnlockEveryKeyDoor();
        for (uint32_t s = 0; s < StartPointCount; ++s) {
            const TStartPoint &start = StartPoints[s];
            for (int32_t c = 0; c < ContainerCount; ++c)
                if (m.Campaign || Containers[c].Floor == start.Floor) {
                    EXPECT_TRUE(ReachesContainer(start, Containers[c]))
                        << "start " << s << " container " << c;
                }
            if (m.Campaign || ExitGate.Floor == start.Floor) {
                EXPECT_TRUE(ReachesGate(start)) << "start " << s << " to the exit gate";
            }
        }
        EXPECT_EQ(ReportedErrorCount, reports);
        EXPECT_EQ(ReportsInErrorTrail(), 0);
    }
    // From small first levels to one close to the largest a network game carries.
    EXPECT_LE(smallest, 20 * 12);
    EXPECT_GE(largest, 56);
}

// The walk space of one floor sampled on a grid (the walk space keeps a walker's clearance from fixed
// obstacles), each sample joined to its right and lower neighbours, the joined samples grouped. Rock
// maps' walk lines are the computer players' own and stop no walker, so they play no part here.
class WalkSpaceSamples {
public:
    static constexpr int32_t Step = 16;

    explicit WalkSpaceSamples(int32_t floor)
        : floor_(floor), w_(static_cast<int32_t>(MapWidth) * CellSize / Step),
          h_(static_cast<int32_t>(MapHeight) * CellSize / Step), group_(static_cast<size_t>(w_ * h_)) {
        std::iota(group_.begin(), group_.end(), 0);
        for (int32_t j = 0; j < h_; ++j)
            for (int32_t i = 0; i < w_; ++i) {
                if (!OpenAt(i, j))
                    continue;
                open_.push_back(j * w_ + i);
                if (OpenAt(i + 1, j))
                    Join(j * w_ + i, j * w_ + i + 1);
                if (OpenAt(i, j + 1))
                    Join(j * w_ + i, (j + 1) * w_ + i);
            }
    }
    const std::vector<int32_t> &Open() const { return open_; }
    // The samples joined to sample s, itself among them.
    const std::vector<int32_t> &JoinedTo(int32_t s) {
        if (members_.empty())
            for (const int32_t o : open_)
                members_[Root(o)].push_back(o);
        return members_[Root(s)];
    }
    int32_t X(int32_t s) const { return (s % w_) * Step + Step / 2; }
    int32_t Y(int32_t s) const { return (s / w_) * Step + Step / 2; }

private:
    bool OpenAt(int32_t i, int32_t j) const {
        if (i >= w_ || j >= h_)
            return false;
        return InWalkSpace(i * Step + Step / 2, j * Step + Step / 2, floor_);
    }
    int32_t Root(int32_t s) {
        while (group_[static_cast<size_t>(s)] != s)
            s = group_[static_cast<size_t>(s)] = group_[static_cast<size_t>(group_[static_cast<size_t>(s)])];
        return s;
    }
    void Join(int32_t a, int32_t b) { group_[static_cast<size_t>(Root(a))] = Root(b); }

    int32_t floor_, w_, h_;
    std::vector<int32_t> group_;
    std::vector<int32_t> open_;
    std::map<int32_t, std::vector<int32_t>> members_;
};

TEST_F(DemoLevelContent, WalkGraphJoinsWhatTheWalkSpaceJoins) {
    // Pairs of points drawn from each floor's walk space: where a walk joins them, so must a path of the
    // computer players' walk-point graph. A point in a part of the walk space that the graph misses, or
    // walk lines that cut the graph where nothing stops a walker, both show as a missing path.
    constexpr int PairsPerFloor = 400;
    for (const TLevelMap &m : LevelMaps()) {
        SCOPED_TRACE(m.Name);
        ASSERT_TRUE(LoadMap(DataPath + m.Name, true, false, false));
        RandSeed = 41;
        for (uint32_t f = 0; f < MapLayerCount; ++f) {
            WalkSpaceSamples samples(static_cast<int32_t>(f));
            const std::vector<int32_t> &open = samples.Open();
            ASSERT_FALSE(open.empty()) << "floor " << f;
            int missing = 0;
            for (int k = 0; k < PairsPerFloor; ++k) {
                const int32_t a = open[static_cast<size_t>(Random(static_cast<int32_t>(open.size())))];
                const std::vector<int32_t> &joined = samples.JoinedTo(a);
                const int32_t b = joined[static_cast<size_t>(Random(static_cast<int32_t>(joined.size())))];
                std::vector<uint16_t> nodes;
                int16_t count = 0;
                float length = 0;
                const auto floor = static_cast<uint8_t>(f);
                if (!FindWalkPath(samples.X(a), samples.Y(a), floor, samples.X(b), samples.Y(b), floor, nodes,
                                  count, length) &&
                    ++missing <= 3)
                    ADD_FAILURE() << "floor " << f << ": no path from " << samples.X(a) << "," << samples.Y(a)
                                  << " to " << samples.X(b) << "," << samples.Y(b);
            }
            EXPECT_EQ(missing, 0) << "floor " << f << ": of " << PairsPerFloor << " pairs";
        }
        FreeMap();
    }
}

TEST_F(DemoLevelContent, EveryWalkablePointIsLit) {
    // The map's own lights, with no hero's light among them, light every point a hero can stand on as
    // brightly as the ground is drawn: a hero is seen wherever he goes, and so is what lies around him.
    // A hero takes the light at his point (the light grid in the caves, the lights listed by the ground
    // tile elsewhere); the forest draws its heroes at one level whatever the lights.
    constexpr int Step = 32;
    constexpr int Dimmest = 150;
    for (const TLevelMap &m : LevelMaps()) {
        SCOPED_TRACE(m.Name);
        ASSERT_TRUE(LoadMap(DataPath + m.Name, true, false, false));
        if (WorldNumber == 2) {
            FreeMap();
            continue;
        }
        for (uint32_t f = 0; f < MapLayerCount; ++f) {
            SelectFloor(static_cast<int32_t>(f));
            ClearLights();
            UpdateLightFlicker();
            if (WorldNumber == 1)
                LightGridCells(0, 0, static_cast<int32_t>(MapWidth), static_cast<int32_t>(MapHeight));
            int dimmest = 255, darkX = 0, darkY = 0;
            for (int32_t y = Step / 2; y < static_cast<int32_t>(MapHeight) * CellSize; y += Step)
                for (int32_t x = Step / 2; x < static_cast<int32_t>(MapWidth) * CellSize; x += Step) {
                    if (!InWalkSpace(x, y, static_cast<int32_t>(f)))
                        continue;
                    uint8_t r = 0, g = 0, b = 0;
                    GetLightColorAt(x, y, r, g, b);
                    if (std::max({r, g, b}) < dimmest)
                        dimmest = std::max({r, g, b}), darkX = x, darkY = y;
                }
            EXPECT_GE(dimmest, Dimmest) << "floor " << f << " at " << darkX << "," << darkY;
        }
        FreeMap();
    }
}

} // namespace
