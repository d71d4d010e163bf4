#include <gtest/gtest.h>

#include <cmath>

#include "creatures/nearest_containers.h"
#include "creatures/walk_paths.h"
#include "tests/creatures/walk_fixture.h"
#include "tests/support/game_state_test.h"

namespace {

void AddContainer(int16_t floor, std::vector<TMapPoint16> approach) {
    TContainer &c = Containers[ContainerCount++];
    c = TContainer{};
    c.Floor = floor;
    c.X = approach[0].X;
    c.Y = approach[0].Y;
    c.ApproachPointCount = static_cast<int16_t>(approach.size());
    for (size_t k = 0; k < approach.size(); ++k)
        c.ApproachPoints[k] = approach[k];
}

// The lists exactly as the definition reads, one walk search per reference point and approach point.
std::vector<TNearestContainer> ByDefinition(int32_t floor, int32_t left, int32_t top) {
    std::vector<TNearestContainer> list;
    for (int32_t i = 0; i < ContainerCount; ++i)
        list.push_back({static_cast<uint32_t>(i), -1});
    int32_t rx = left + 16, ry = top + 16;
    bool found = CanWalkToStartPoint(static_cast<uint8_t>(floor), rx, ry);
    for (int32_t a = 0; a < 32 && !found; ++a)
        for (int32_t b = 0; b < 32 && !found; ++b)
            if (CanWalkToStartPoint(static_cast<uint8_t>(floor), left + a, top + b)) {
                found = true;
                rx = left + a;
                ry = top + b;
            }
    if (!found)
        return list;
    for (int32_t i = 0; i < ContainerCount; ++i) {
        const TContainer &c = Containers[i];
        for (int k = 0; k < c.ApproachPointCount; ++k) {
            std::vector<uint16_t> nodes;
            int16_t count = 0;
            float length = 0;
            if (!FindWalkPath(rx, ry, static_cast<uint8_t>(floor), c.ApproachPoints[k].X,
                              c.ApproachPoints[k].Y, static_cast<uint8_t>(c.Floor), nodes, count, length))
                continue;
            const auto d = static_cast<int32_t>(std::trunc(length));
            if (list[i].Distance < 0 || list[i].Distance > d)
                list[i].Distance = d;
        }
    }
    for (size_t pass = 0; pass < list.size(); ++pass)
        for (size_t k = 0; k + 1 < list.size(); ++k) {
            const int32_t a = list[k].Distance, b = list[k + 1].Distance;
            if ((a < 0 && b >= 0) || (a >= 0 && b >= 0 && a > b))
                std::swap(list[k], list[k + 1]);
        }
    return list;
}

// Floor 0: a room split by a wall with a doorway, obstacles, containers on both sides; a locked
// pocket (no walk quads around it) and an enclosed corner; floor 1: two cells with no way down.
class NearestContainersTest : public GameStateTest {
protected:
    void SetUp() override {
        map = std::make_unique<WalkMap>(2, 10, 8);
        map->WalkEverywhere(0);
        for (int32_t cx = 0; cx < 2; ++cx)
            MapCellAt(1, cx, 0)->WalkQuads.push_back(RectQuad(cx * 64, 0, cx * 64 + 63, 63));
        map->BlockRect(1, 56, 24, 72, 40);     // its corners give floor 1 walk points no walk reaches
        map->BlockRect(0, 300, 0, 330, 220);   // the wall, doorway below it
        map->BlockRect(0, 300, 290, 330, 512); // ... down to the bottom
        map->BlockRect(0, 120, 120, 180, 150);
        map->BlockRect(0, 430, 340, 470, 380);
        // These two shut the top-right corner off: 10 units apart, their grown quads overlap. (Blocks
        // that share a corner would not do: a corner with four side points gets no grown point, and
        // both its quads leave the walk space.)
        map->BlockRect(0, 500, 0, 530, 120);
        map->BlockRect(0, 540, 90, 640, 120);
        StartPoints[0] = {60, 60, 0, 0, 0};
        StartPointCount = 1;
        BuildWholeWalkGraph();
        AddContainer(0, {{200, 60}, {230, 90}});
        AddContainer(0, {{400, 400}, {420, 460}, {380, 300}});
        AddContainer(0, {{600, 40}});            // in the shut corner
        AddContainer(1, {{40, 40}});             // upstairs, out of reach
        AddContainer(0, {{100, 300}, {60, 60}}); // one approach point on the start point
        // One approach point right on a walk point of floor 1: a link of cost 0 to a point no walk
        // reaches.
        for (uint32_t i = 0; i < WalkPointCount; ++i)
            if (WalkPoints[i].Floor == 1) {
                AddContainer(
                    1, {{static_cast<int16_t>(WalkPoints[i].X), static_cast<int16_t>(WalkPoints[i].Y)}});
                break;
            }
    }
    std::unique_ptr<WalkMap> map;
};

TEST_F(NearestContainersTest, BuiltListsFollowTheDefinition) {
    BuildNearestContainerLists();
    int unreachableFirst = 0, reachable = 0;
    for (int32_t floor = 0; floor < 2; ++floor)
        for (int32_t cx = 0; cx < 10; ++cx)
            for (int32_t cy = 0; cy < 8; ++cy) {
                const TMapCell &cell = *MapCellAt(floor, cx, cy);
                for (int q = 0; q < 4; ++q) {
                    if (cell.WalkQuads.empty()) {
                        EXPECT_TRUE(cell.NearestContainers[q].empty());
                        continue;
                    }
                    const auto want = ByDefinition(floor, cx * 64 + 32 * (q & 1), cy * 64 + 32 * (q >> 1));
                    const auto &got = cell.NearestContainers[q];
                    ASSERT_EQ(got.size(), want.size());
                    for (size_t i = 0; i < want.size(); ++i) {
                        ASSERT_EQ(got[i].ContainerIndex, want[i].ContainerIndex)
                            << floor << " " << cx << "," << cy << " quarter " << q << " entry " << i;
                        ASSERT_EQ(got[i].Distance, want[i].Distance)
                            << floor << " " << cx << "," << cy << " quarter " << q << " entry " << i;
                    }
                    unreachableFirst += got[0].Distance < 0;
                    reachable += got[0].Distance >= 0;
                }
            }
    EXPECT_GT(reachable, 200);
    EXPECT_GT(unreachableFirst, 4) << "floor 1 and the shut corner reach no start point";
    ASSERT_EQ(ContainerCount, 6) << "a walk point on floor 1";
    // Reachable containers first by distance, the others after them in index order.
    const auto *list = NearestContainerList(0, 100, 100);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ((*list)[3].Distance, -1);
    EXPECT_EQ((*list)[4].Distance, -1);
    EXPECT_EQ((*list)[5].Distance, -1);
    EXPECT_LT((*list)[3].ContainerIndex, (*list)[4].ContainerIndex);
    EXPECT_LT((*list)[4].ContainerIndex, (*list)[5].ContainerIndex);
}

TEST_F(NearestContainersTest, QuarterLookUp) {
    BuildNearestContainerLists();
    const TMapCell &cell = *MapCellAt(0, 1, 1);
    EXPECT_EQ(NearestContainerList(0, 95, 64), &cell.NearestContainers[0]);
    EXPECT_EQ(NearestContainerList(0, 96, 64), &cell.NearestContainers[1]);
    EXPECT_EQ(NearestContainerList(0, 95, 96), &cell.NearestContainers[2]);
    EXPECT_EQ(NearestContainerList(0, 127, 127), &cell.NearestContainers[3]);
    EXPECT_EQ(NearestContainerList(0, -1, 64), nullptr);
    EXPECT_EQ(NearestContainerList(0, 640, 64), nullptr);
    EXPECT_EQ(NearestContainerList(0, 100, 512), nullptr);
    EXPECT_EQ(NearestContainerList(2, 100, 100), nullptr);
    EXPECT_EQ(NearestContainerList(1, 300, 300), nullptr) << "a cell without lists";
}

TEST_F(NearestContainersTest, FileListsKeptOnlyWhenTheyFit) {
    TMapCell &cell = *MapCellAt(0, 4, 4);
    const std::vector<TNearestContainer> file = {{4, 10}, {3, 20}, {2, 30}, {1, 40}, {0, 50}, {5, 60}};
    cell.NearestContainers[0] = file;
    BuildNearestContainerLists();
    ASSERT_EQ(cell.NearestContainers[0].size(), file.size());
    EXPECT_EQ(cell.NearestContainers[0][0].Distance, 10) << "a list naming every container once is kept";
    EXPECT_TRUE(MapCellAt(0, 1, 1)->NearestContainers[0].empty());
    // A list naming a container the level lacks: every list is built again.
    cell.NearestContainers[0][1].ContainerIndex = 7;
    BuildNearestContainerLists();
    EXPECT_NE(cell.NearestContainers[0][0].Distance, 10);
    EXPECT_FALSE(MapCellAt(0, 1, 1)->NearestContainers[0].empty());
}

// On a level whose file carries no lists, a list is built the first time it is asked for, as the
// whole build would have built it; the other quarters stay unbuilt.
TEST_F(NearestContainersTest, ListsBuiltWhenFirstAskedFor) {
    BuildNearestContainerLists();
    const std::vector<TNearestContainer> whole = MapCellAt(0, 1, 1)->NearestContainers[3];
    for (int32_t floor = 0; floor < 2; ++floor) // the level as loaded from a file without lists
        for (int32_t cx = 0; cx < 10; ++cx)
            for (int32_t cy = 0; cy < 8; ++cy)
                for (auto &l : MapCellAt(floor, cx, cy)->NearestContainers)
                    l.clear();
    ForgetNearestContainerLists();
    EnsureNearestContainerLists();
    EXPECT_TRUE(MapCellAt(0, 1, 1)->NearestContainers[3].empty());
    const auto *list = NearestContainerList(0, 100, 100);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ((*list)[i].ContainerIndex, whole[i].ContainerIndex);
        EXPECT_EQ((*list)[i].Distance, whole[i].Distance);
    }
    EXPECT_TRUE(MapCellAt(0, 1, 1)->NearestContainers[0].empty());
    EXPECT_TRUE(MapCellAt(0, 4, 4)->NearestContainers[0].empty());
    EXPECT_EQ(NearestContainerList(1, 300, 300), nullptr) << "a cell without walk quads gets no list";
}

} // namespace
