#include "creatures/nearest_containers.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/err_sites.h"
#include "core/walk_tests.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "creatures/walk_probe.h"
#include "creatures/walk_search.h"
#include "creatures/walk_space.h"
#include "data/map_data.h"

namespace {

constexpr int32_t NoPath = 65535;

template <typename F> void ForEveryCell(F f) {
    for (uint32_t floor = 0; floor < MapLayerCount; ++floor)
        for (uint32_t y = 0; y < MapHeight; ++y)
            for (uint32_t x = 0; x < MapWidth; ++x)
                if (TMapCell *cell = MapCellAt(static_cast<int32_t>(floor), static_cast<int32_t>(x),
                                               static_cast<int32_t>(y)))
                    f(*cell, static_cast<int32_t>(floor), static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// Lists from the map file are kept only when each names every container of the level once.
bool FileListsFit() {
    const int32_t containers = ContainersInMap();
    bool any = false, fit = true;
    std::vector<uint8_t> seen(static_cast<size_t>(containers));
    ForEveryCell([&](TMapCell &cell, int32_t, int32_t, int32_t) {
        for (const auto &list : cell.NearestContainers) {
            if (list.empty() || !fit)
                continue;
            any = true;
            if (list.size() != static_cast<size_t>(containers)) {
                fit = false;
                continue;
            }
            std::fill(seen.begin(), seen.end(), 0);
            for (const TNearestContainer &e : list) {
                const auto i = static_cast<int32_t>(e.ContainerIndex);
                if (i < 0 || i >= containers || seen[static_cast<size_t>(i)]) {
                    fit = false;
                    break;
                }
                seen[static_cast<size_t>(i)] = 1;
            }
        }
    });
    return any && fit;
}

// A walk goal: where it is, whether it lies in the walk space, and the walk points it sees.
struct TGoal {
    int32_t X = 0, Y = 0;
    uint8_t Floor = 0;
    bool InSpace = false;
    TWalkPoint Seen;
};

TGoal MakeGoal(int32_t x, int32_t y, uint8_t floor) {
    TGoal g;
    g.X = x;
    g.Y = y;
    g.Floor = floor;
    g.InSpace = InWalkSpace(x, y, floor);
    g.Seen.X = x;
    g.Seen.Y = y;
    g.Seen.Floor = floor;
    FindVisibleWalkPoints(g.Seen);
    return g;
}

// The walks from one point, as FindWalkPath answers them. The wave search from the point is run at
// most once: for any goal the search would have stopped with the smallest (final distance + link
// cost) over the goal's links, so one search to the end serves every goal.
class TWalksFrom {
public:
    TWalksFrom(TWalkSearch &search, int32_t x, int32_t y, uint8_t floor)
        : search_(search), x_(x), y_(y), floor_(floor), inSpace_(InWalkSpace(x, y, floor)) {}

    // The walk's length truncated to whole units, or -1 when FindWalkPath finds none.
    int32_t Distance(const TGoal &g) {
        if (g.X == x_ && g.Y == y_ && g.Floor == floor_)
            return 0;
        if (!inSpace_ || !g.InSpace)
            return -1;
        if (!WalkLineBlocked(floor_, static_cast<int16_t>(x_), static_cast<int16_t>(y_), g.Floor,
                             static_cast<int16_t>(g.X), static_cast<int16_t>(g.Y))) {
            const int64_t dx = static_cast<int64_t>(g.X) - x_, dy = static_cast<int64_t>(g.Y) - y_;
            return static_cast<int32_t>(
                std::trunc(static_cast<float>(std::sqrt(static_cast<long double>(dx * dx + dy * dy)))));
        }
        if (!searched_) {
            search_.SetEnd(search_.Start, x_, y_, floor_);
            if (!search_.Start.Links.empty())
                search_.RunToEnd();
            searched_ = true;
        }
        if (search_.Start.Links.empty() || g.Seen.Links.empty())
            return -1;
        int32_t best = NoPath;
        const auto links = static_cast<size_t>(UsableLinks(g.Seen));
        for (size_t k = 0; k < links; ++k) {
            // A link to a point the waves never reached is no walk, whatever it costs.
            const int32_t reached = search_.Reached(g.Seen.Links[k]);
            if (reached >= 0)
                best = std::min(best, reached + g.Seen.LinkCosts[k]);
        }
        return best < NoPath ? best : -1;
    }

private:
    TWalkSearch &search_;
    int32_t x_, y_;
    uint8_t floor_;
    bool inSpace_;
    bool searched_ = false;
};

struct TContainerGoals {
    std::vector<TGoal> Points;
};

void BuildQuarter(TWalkSearch &search, const TGoal &start, const std::vector<TContainerGoals> &goals,
                  int32_t floor, int32_t left, int32_t top, std::vector<TNearestContainer> &list) {
    list.resize(goals.size());
    for (size_t i = 0; i < goals.size(); ++i)
        list[i] = {static_cast<uint32_t>(i), -1};
    auto reachesStart = [&](TWalksFrom &walks) { return walks.Distance(start) >= 0; };
    std::unique_ptr<TWalksFrom> from =
        std::make_unique<TWalksFrom>(search, left + 16, top + 16, static_cast<uint8_t>(floor));
    if (!reachesStart(*from)) {
        from.reset();
        for (int32_t a = 0; a < 32 && !from; ++a)
            for (int32_t b = 0; b < 32; ++b) {
                // Most sample points lie outside the walk space: no walk starts there.
                if (!InWalkSpace(left + a, top + b, floor) &&
                    !(left + a == start.X && top + b == start.Y && floor == start.Floor))
                    continue;
                auto candidate =
                    std::make_unique<TWalksFrom>(search, left + a, top + b, static_cast<uint8_t>(floor));
                if (reachesStart(*candidate)) {
                    from = std::move(candidate);
                    break;
                }
            }
        if (!from)
            return;
    }
    for (size_t i = 0; i < goals.size(); ++i)
        for (const TGoal &g : goals[i].Points) {
            const int32_t d = from->Distance(g);
            if (d >= 0 && (list[i].Distance < 0 || list[i].Distance > d))
                list[i].Distance = d;
        }
    std::stable_sort(list.begin(), list.end(), [](const TNearestContainer &x, const TNearestContainer &y) {
        if (x.Distance < 0 || y.Distance < 0)
            return x.Distance >= 0 && y.Distance < 0;
        return x.Distance < y.Distance;
    });
}

// What building a quarter's list needs, prepared once per level: the first start point and every
// container's approach points as walk goals.
struct TLevelGoals {
    bool Built = false;    // the level's lists are settled: read from the file, or built when asked for
    bool OnDemand = false; // a quarter's list is built the first time it is asked for
    TGoal Start;
    std::vector<TContainerGoals> Containers;
    TWalkSearch Search;
};

TLevelGoals &Level() {
    static TLevelGoals level;
    return level;
}

// Keeps the file's lists when they fit; otherwise clears every list and prepares the goals.
void PrepareLists() {
    TLevelGoals &level = Level();
    level.Built = true;
    level.OnDemand = false;
    level.Containers.clear();
    if (FileListsFit())
        return;
    ForEveryCell([](TMapCell &cell, int32_t, int32_t, int32_t) {
        for (auto &list : cell.NearestContainers)
            list = {};
    });
    const int32_t containers = ContainersInMap();
    if (containers == 0 || StartPointCount == 0)
        return;
    const TStartPoint &sp = StartPoints[0];
    level.Start = MakeGoal(sp.X, sp.Y, static_cast<uint8_t>(sp.Floor));
    level.Containers.resize(static_cast<size_t>(containers));
    for (int32_t i = 0; i < containers; ++i) {
        const TContainer &c = Containers[i];
        const int32_t n = ApproachPointsOf(c);
        for (int32_t k = 0; k < n; ++k)
            level.Containers[static_cast<size_t>(i)].Points.push_back(
                MakeGoal(c.ApproachPoints[k].X, c.ApproachPoints[k].Y, static_cast<uint8_t>(c.Floor)));
    }
    level.OnDemand = true;
}

void BuildCellQuarter(TMapCell &cell, int32_t floor, int32_t cx, int32_t cy, int q) {
    TLevelGoals &level = Level();
    if (!level.OnDemand || cell.WalkQuads.empty() || !cell.NearestContainers[q].empty())
        return;
    BuildQuarter(level.Search, level.Start, level.Containers, floor, cx * CellSize + 32 * (q & 1),
                 cy * CellSize + 32 * (q >> 1), cell.NearestContainers[q]);
}

} // namespace

const std::vector<TNearestContainer> *NearestContainerList(int32_t Floor, int32_t X, int32_t Y) {
    SetErrSite(5440);
    if (X < 0 || Y < 0 || X > CellSize * static_cast<int64_t>(MapWidth) - 1 ||
        Y > CellSize * static_cast<int64_t>(MapHeight) - 1)
        return nullptr;
    TMapCell *cell = MapCellAt(Floor, X / CellSize, Y / CellSize);
    if (cell == nullptr)
        return nullptr;
    const int q = (X % CellSize) / 32 + 2 * ((Y % CellSize) / 32);
    BuildCellQuarter(*cell, Floor, X / CellSize, Y / CellSize, q);
    const auto &list = cell->NearestContainers[q];
    return list.empty() ? nullptr : &list;
}

void ForgetNearestContainerLists() {
    TLevelGoals &level = Level();
    level.Built = level.OnDemand = false;
    level.Containers.clear();
}

void EnsureNearestContainerLists() {
    if (!Level().Built)
        PrepareLists();
}

void BuildNearestContainerLists() {
    SetErrSite(5441);
    PrepareLists();
    ForEveryCell([](TMapCell &cell, int32_t floor, int32_t cx, int32_t cy) {
        for (int q = 0; q < 4; ++q)
            BuildCellQuarter(cell, floor, cx, cy, q);
    });
}
