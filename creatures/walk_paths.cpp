#include "creatures/walk_paths.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/err_sites.h"
#include "core/walk_tests.h"
#include "creatures/walk_data.h"
#include "creatures/walk_probe.h"
#include "creatures/walk_search.h"
#include "creatures/walk_space.h"
#include "creatures/walk_threads.h"
#include "creatures/walk_watch.h"
#include "data/map_data.h"

std::vector<uint16_t> PathQueueA;
std::vector<uint16_t> PathQueueB;
int32_t PathQueueACount = 0;
int32_t PathQueueBCount = 0;
bool WalkSeenCacheOn = true;
bool WalkGoalBoundOn = true;
bool WalkReachOrderOn = true;
TWalkWork WalkWork;
TWalkWatcher *WalkWatcher = nullptr;

// The open links of every walk point packed for the search: point i's links are Targets[Offset[i]] to
// Targets[Offset[i + 1] - 1] with their Costs at the same places, in the points' own link order (a
// pass that looks only for points not reached yet reads the targets alone). Built again on the first search
// after the walk graph changed; searches on worker threads share it (the graph does not change while they
// run). The points fall into groups of neighbours (by floor, then by place along a Z curve), so that a search
// reaches a group's points at about the same time; GroupsLinked[i] has bit g set when point i has an open
// link into group g.
struct TWalkLinkTable {
    std::atomic<uint32_t> Version{0}; // of the walk graph it was built from; 0 while being built
    std::atomic<uint32_t> Points{0};
    uint32_t MostLinks = 0;
    uint32_t MostCost = 0;                 // of an open link
    uint32_t GroupPoints[WalkGroups] = {}; // points per group
    std::vector<uint32_t> Offset{0};
    std::vector<uint16_t> Targets, Costs;
    std::vector<TWalkGroups> GroupsLinked;
    std::vector<uint16_t> Group; // of each point
    // The points' places, and the least ratio of an open link's cost to its straight length: a chain
    // of links is never cheaper than that ratio times the straight distance between its ends.
    std::vector<float> PX, PY;
    double LeastCostRatio = 1;
    // The points with an open link to point i: LinkedFrom[LinkedFromOffset[i]] onwards.
    std::vector<uint32_t> LinkedFromOffset;
    std::vector<uint16_t> LinkedFrom;
    std::mutex Building;
};

namespace {

constexpr int32_t Unreached = 65534;
static_assert(Unreached == TWalkSearch::UnreachedMark);
constexpr int32_t NoPath = 65535;
constexpr size_t MarkSlots = 65536;
// Marks a frontier place that may differ from the one the full rule gives (see TieUndecided).
constexpr uint16_t UnsurePlace = 0x8000;
// Room for the rounding of the least costs to the goal (in single precision), in cost units.
constexpr float Margin = 0.25f;

TWalkSearch GameSearch(PathQueueA, PathQueueB, PathQueueACount, PathQueueBCount);

TWalkLinkTable LinkTable;
std::atomic<uint32_t> WalkGraphVersion{1};

// A link's cost over its straight length (none for a link of no length).
double CostRatio(const TWalkPoint &a, const TWalkPoint &b, uint16_t cost) {
    const double dx = static_cast<double>(a.X) - b.X, dy = static_cast<double>(a.Y) - b.Y;
    const double length = std::sqrt(dx * dx + dy * dy);
    return length > 0 ? cost / length : 1;
}

// Bits 0..15 of x and y interleaved: points near each other on the map lie near each other on the curve.
uint32_t ZOrder(int32_t x, int32_t y) {
    auto spread = [](int32_t v) {
        uint32_t b = static_cast<uint32_t>(std::clamp<int32_t>(v, 0, 0xFFFF));
        b = (b | b << 8) & 0x00FF00FFu;
        b = (b | b << 4) & 0x0F0F0F0Fu;
        b = (b | b << 2) & 0x33333333u;
        return (b | b << 1) & 0x55555555u;
    };
    return spread(x) | spread(y) << 1;
}

void GroupByPlace(TWalkLinkTable &t, uint32_t n) {
    std::vector<std::pair<uint64_t, uint16_t>> order(n);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = {static_cast<uint64_t>(WalkPoints[i].Floor) << 32 |
                        ZOrder(WalkPoints[i].X, WalkPoints[i].Y),
                    static_cast<uint16_t>(i)};
    std::sort(order.begin(), order.end());
    const uint32_t size = std::max<uint32_t>(1, (n + WalkGroups - 1) / WalkGroups);
    t.Group.resize(n);
    std::fill(std::begin(t.GroupPoints), std::end(t.GroupPoints), 0);
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t g = k / size;
        t.Group[order[k].second] = static_cast<uint16_t>(g);
        ++t.GroupPoints[g];
    }
}

const TWalkLinkTable &CurrentLinkTable() {
    TWalkLinkTable &t = LinkTable;
    const uint32_t version = WalkGraphVersion.load(std::memory_order_acquire);
    const uint32_t n = WalkPointsInMap();
    auto fresh = [&] {
        return t.Version.load(std::memory_order_acquire) == version &&
               t.Points.load(std::memory_order_relaxed) == n;
    };
    if (fresh())
        return t;
    const std::lock_guard<std::mutex> lock(t.Building);
    if (fresh())
        return t;
    t.Version.store(0, std::memory_order_relaxed);
    t.MostLinks = 0;
    t.MostCost = 0;
    t.Offset.assign(n + 1, 0);
    t.Targets.clear();
    t.Costs.clear();
    t.GroupsLinked.assign(n, TWalkGroups{});
    t.PX.resize(n);
    t.PY.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        t.PX[i] = static_cast<float>(WalkPoints[i].X);
        t.PY[i] = static_cast<float>(WalkPoints[i].Y);
    }
    GroupByPlace(t, n);
    t.LeastCostRatio = 1;
    for (uint32_t i = 0; i < n; ++i) {
        const TWalkPoint &p = WalkPoints[i];
        const int32_t open = OpenLinks(p);
        for (int32_t k = 0; k < open; ++k) {
            const uint16_t target = p.Links[static_cast<size_t>(k)];
            t.Targets.push_back(target);
            t.Costs.push_back(p.LinkCosts[static_cast<size_t>(k)]);
            t.MostCost = std::max<uint32_t>(t.MostCost, p.LinkCosts[static_cast<size_t>(k)]);
            if (target < n) {
                t.GroupsLinked[i].Set(t.Group[target]);
                t.LeastCostRatio = std::min(
                    t.LeastCostRatio, CostRatio(p, WalkPoints[target], p.LinkCosts[static_cast<size_t>(k)]));
            }
        }
        t.Offset[i + 1] = static_cast<uint32_t>(t.Targets.size());
        t.MostLinks = std::max<uint32_t>(t.MostLinks, static_cast<uint32_t>(open));
    }
    t.LinkedFromOffset.assign(n + 1, 0);
    for (uint16_t target : t.Targets)
        if (target < n)
            ++t.LinkedFromOffset[target + 1u];
    for (uint32_t i = 0; i < n; ++i)
        t.LinkedFromOffset[i + 1] += t.LinkedFromOffset[i];
    t.LinkedFrom.resize(t.LinkedFromOffset[n]);
    std::vector<uint32_t> filled(t.LinkedFromOffset.begin(), t.LinkedFromOffset.end() - 1);
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t l = t.Offset[i]; l < t.Offset[i + 1]; ++l)
            if (t.Targets[l] < n)
                t.LinkedFrom[filled[t.Targets[l]]++] = static_cast<uint16_t>(i);
    t.Points.store(n, std::memory_order_relaxed);
    t.Version.store(version, std::memory_order_release);
    return t;
}

bool CrossesAvoid(const TWalkAvoid &avoid, int32_t floorA, int32_t xa, int32_t ya, int32_t floorB, int32_t xb,
                  int32_t yb) {
    if (floorA != avoid.Floor && floorB != avoid.Floor)
        return false;
    return WalkSegmentsCross(static_cast<int16_t>(xa), static_cast<int16_t>(ya), static_cast<int16_t>(xb),
                             static_cast<int16_t>(yb), avoid.AX, avoid.AY, avoid.BX, avoid.BY);
}

// The candidates of a visibility query from (x, y) on a floor: the cell's list when the map carries
// the lists, else every walk point. Calls see(j) in candidate order until it answers true.
template <typename See> void ForCandidates(int32_t x, int32_t y, uint8_t floor, See see) {
    const uint32_t n = WalkPointsInMap();
    if (MapHasCellLists) {
        const TMapCell *cell = x >= 0 && y >= 0 ? MapCellAt(floor, x / CellSize, y / CellSize) : nullptr;
        if (cell != nullptr) {
            // The walk points lie far apart in memory: each is fetched a few candidates ahead.
            constexpr size_t PointsAhead = 4;
            const std::vector<uint16_t> &list = cell->VisibleWalkPoints;
            for (size_t k = 0; k < list.size(); ++k) {
                if (k + PointsAhead < list.size() && list[k + PointsAhead] < n)
                    __builtin_prefetch(&WalkPoints[list[k + PointsAhead]]);
                if (list[k] < n && see(list[k]))
                    return;
            }
        }
    } else {
        for (uint32_t j = 0; j < n; ++j)
            if (see(j))
                return;
    }
}

// A point off the map sees no walk point (nor would its 16-bit probe or its link costs hold it).
bool OffTheMap(int32_t x, int32_t y) {
    return x < 0 || y < 0 || x >= static_cast<int64_t>(MapWidth) * CellSize ||
           y >= static_cast<int64_t>(MapHeight) * CellSize;
}

void ComputeVisibleWalkPoints(TWalkPoint &end) {
    TWalkWork::Count(WalkWork.VisibleQueries);
    end.Links.clear();
    end.LinkCosts.clear();
    end.LinkMarks.clear();
    end.OpenLinkCount = 0;
    if (OffTheMap(end.X, end.Y))
        return;
    TWalkProbe probe(end.Floor, static_cast<int16_t>(end.X), static_cast<int16_t>(end.Y));
    auto consider = [&](uint32_t j) {
        const TWalkPoint &w = WalkPoints[j];
        if (probe.Blocked(w.Floor, static_cast<int16_t>(w.X), static_cast<int16_t>(w.Y)))
            return false;
        end.Links.push_back(static_cast<uint16_t>(j));
        end.LinkCosts.push_back(
            WalkLinkCost(static_cast<int64_t>(w.X) - end.X, static_cast<int64_t>(w.Y) - end.Y));
        end.LinkMarks.push_back(0);
        return false;
    };
    ForCandidates(end.X, end.Y, end.Floor, consider);
    end.OpenLinkCount = static_cast<int16_t>(end.Links.size());
}

// The visible walk points of recent ends, kept until the walk space changes. An end is found by its
// position and floor in a table of a few slots; a slot is overwritten by the next end that maps to it.
struct TSeenSlot {
    bool Used = false;
    int32_t X = 0, Y = 0;
    uint8_t Floor = 0;
    std::vector<uint16_t> Links, Costs;
};
constexpr size_t SeenSlots = 64;
std::vector<TSeenSlot> SeenCache(SeenSlots);

TSeenSlot &SeenSlot(int32_t x, int32_t y, uint8_t floor) {
    const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u) ^
                       (static_cast<uint32_t>(floor) * 83492791u);
    return SeenCache[(h ^ (h >> 13)) % SeenSlots];
}

bool SeenHere(const TSeenSlot &slot, int32_t x, int32_t y, uint8_t floor) {
    return slot.Used && slot.X == x && slot.Y == y && slot.Floor == floor;
}

void VisibleWalkPointsQuiet(TWalkPoint &end) {
    TSeenSlot &slot = SeenSlot(end.X, end.Y, end.Floor);
    if (WalkSeenCacheOn && SeenHere(slot, end.X, end.Y, end.Floor)) {
        end.Links = slot.Links;
        end.LinkCosts = slot.Costs;
        end.LinkMarks.assign(end.Links.size(), 0);
        end.OpenLinkCount = static_cast<int16_t>(end.Links.size());
        return;
    }
    ComputeVisibleWalkPoints(end);
    if (!WalkSeenCacheOn)
        return;
    slot.Used = true;
    slot.X = end.X;
    slot.Y = end.Y;
    slot.Floor = end.Floor;
    slot.Links = end.Links;
    slot.Costs = end.LinkCosts;
}

float StraightLength(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
    return static_cast<float>(std::sqrt(static_cast<long double>(dx * dx + dy * dy)));
}

bool SearchPath(int32_t x0, int32_t y0, uint8_t floor0, int32_t x1, int32_t y1, uint8_t floor1,
                const TWalkAvoid *avoid, std::vector<uint16_t> &nodeList, int16_t &nodeCount, float &length) {
    TWalkSearch &s = GameSearch;
    TWalkWork::Count(WalkWork.Searches);
    s.SetEnd(s.Start, x0, y0, floor0);
    s.SetEnd(s.Goal, x1, y1, floor1);
    uint16_t bestNode = WalkStartNode;
    int32_t best = NoPath;
    std::vector<uint16_t> list;
    if (s.Start.Links.empty() || s.Goal.Links.empty() || !s.Run(avoid, bestNode, best) ||
        !s.NodeList(bestNode, list)) {
        nodeList = {};
        nodeCount = 0;
        return false;
    }
    nodeList = std::move(list);
    nodeCount = static_cast<int16_t>(nodeList.size() - 1);
    length = static_cast<float>(best);
    return true;
}

bool SamePoint(int32_t x0, int32_t y0, uint8_t floor0, int32_t x1, int32_t y1, uint8_t floor1) {
    return x0 == x1 && y0 == y1 && floor0 == floor1;
}

// Closes (or reopens) the links of one point whose straight walk is blocked (or free) now. Which
// links change is decided first; the exchanges then run in the order the rules give.
void UpdatePointLinks(uint32_t i, bool reopen, std::vector<uint8_t> &blocked) {
    TWalkPoint &p = WalkPoints[i];
    const int32_t count = UsableLinks(p);
    int32_t open = OpenLinks(p);
    const int32_t first = reopen ? open : 0, last = reopen ? count : open;
    if (first >= last)
        return;
    const uint32_t n = WalkPointsInMap();
    TWalkProbe probe(p.Floor, static_cast<int16_t>(p.X), static_cast<int16_t>(p.Y));
    blocked.assign(static_cast<size_t>(count), 0);
    for (int32_t k = first; k < last; ++k) {
        const uint16_t t = p.Links[static_cast<size_t>(k)];
        // A link to a point the table lacks keeps its state.
        if (t >= n)
            blocked[static_cast<size_t>(k)] = reopen ? 1 : 0;
        else
            blocked[static_cast<size_t>(k)] =
                probe.Blocked(WalkPoints[t].Floor, static_cast<int16_t>(WalkPoints[t].X),
                              static_cast<int16_t>(WalkPoints[t].Y))
                    ? 1
                    : 0;
    }
    auto exchange = [&](int32_t a, int32_t b) {
        std::swap(p.Links[static_cast<size_t>(a)], p.Links[static_cast<size_t>(b)]);
        std::swap(p.LinkCosts[static_cast<size_t>(a)], p.LinkCosts[static_cast<size_t>(b)]);
        std::swap(blocked[static_cast<size_t>(a)], blocked[static_cast<size_t>(b)]);
    };
    if (!reopen) {
        int32_t k = 0;
        while (k < open) {
            if (!blocked[static_cast<size_t>(k)]) {
                ++k;
                continue;
            }
            if (k != open - 1)
                exchange(k, open - 1);
            --open;
        }
    } else {
        for (int32_t k = first; k < count; ++k) {
            if (blocked[static_cast<size_t>(k)])
                continue;
            if (k != open)
                exchange(k, open);
            ++open;
        }
    }
    p.OpenLinkCount = static_cast<int16_t>(open);
}

void UpdateAllLinks(bool reopen) {
    TWalkWork::Count(WalkWork.LinkUpdates);
    const uint32_t n = WalkPointsInMap();
    uint64_t tests = 0;
    for (uint32_t i = 0; i < n; ++i)
        tests += static_cast<uint64_t>(reopen ? UsableLinks(WalkPoints[i]) - OpenLinks(WalkPoints[i])
                                              : OpenLinks(WalkPoints[i]));
    std::vector<std::vector<uint8_t>> buffers(WalkWorkerCount());
    ParallelWalkJob(
        n, [&](uint32_t i, uint32_t worker) { UpdatePointLinks(i, reopen, buffers[worker]); }, tests);
    WalkGraphVersion.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace

// Which points a search reaches first, and from which point, depends neither on the goal nor on the
// links' costs: the points a wave reaches first are the targets not reached yet of the points the wave
// before reached first, in frontier order and link order, and the first wave's are the start's visible
// walk points in their order. So the passes that only record first reaches can read them from an
// earlier search from the same visible list instead of testing every link of the point again. That holds
// while every link reaches its target when that is unreached: not where a distance comes near the
// marks' limit (a search stops reading and filling the order there) nor where a segment is avoided (such
// searches keep none). A change of the links or of the walk points (a new link table) starts the order
// afresh.
struct TWalkSearch::TReachOrder {
    static constexpr uint32_t Unknown = UINT32_MAX;
    uint64_t Key = 0;                 // of the visible list
    std::vector<uint16_t> StartLinks; // the visible list
    uint32_t Version = 0, Points = 0; // of the link table
    uint64_t LastUse = 0;
    // Point e's first reaches, each its point and the link's cost in the high half: Reaches[Begin[e]]
    // to Reaches[End[e] - 1], or Begin[e] Unknown while no search has found them. A point is reached
    // first from one point only, so all of them fit in one entry per walk point.
    std::vector<uint32_t> Begin, End, Reaches;
    uint32_t Filled = 0;
};

TWalkSearch::TWalkSearch() : a_(ownA_), b_(ownB_), aCount_(ownACount_), bCount_(ownBCount_) {}

TWalkSearch::~TWalkSearch() = default;

TWalkSearch::TWalkSearch(std::vector<uint16_t> &queueA, std::vector<uint16_t> &queueB, int32_t &countA,
                         int32_t &countB)
    : a_(queueA), b_(queueB), aCount_(countA), bCount_(countB) {}

void TWalkSearch::SetEnd(TWalkPoint &End, int32_t X, int32_t Y, uint8_t Floor) {
    End.X = X;
    End.Y = Y;
    End.Floor = Floor;
    End.Prev = WalkStartNode;
    End.Dist = 0;
    End.Done = 0;
    VisibleWalkPointsQuiet(End);
}

void TWalkSearch::Reset() {
    if (dist_.empty()) {
        dist_.assign(MarkSlots, -1);
        prev_.assign(MarkSlots, Unreached);
        done_.assign(MarkSlots, 0);
        queuedWave_.assign(MarkSlots, 0);
        prunedWave_.assign(MarkSlots, 0);
        prunedAt_.assign(MarkSlots, 0);
        goalCost_.assign(MarkSlots, -1);
    }
    const uint32_t n = WalkPointsInMap();
    std::fill(dist_.begin(), dist_.begin() + n, Unreached);
    std::fill(prev_.begin(), prev_.begin() + n, Unreached);
    std::fill(done_.begin(), done_.begin() + n, 0);
    if (points_ > n)
        std::fill(dist_.begin() + n, dist_.begin() + points_, -1);
    points_ = n;
    startDone_ = false;
    if (a_.size() < n + 1)
        a_.resize(n + 1);
    if (b_.size() < n + 1)
        b_.resize(n + 1);
    if (fromA_.size() < n + 1) {
        fromA_.resize(n + 1);
        fromB_.resize(n + 1);
        beforeA_.resize(n + 1);
        beforeB_.resize(n + 1);
    }
    aCount_ = 0;
    table_ = &CurrentLinkTable();
    const size_t most = std::max<size_t>(table_->MostLinks, static_cast<size_t>(OpenLinks(Start)));
    if (candidates_.size() < most)
        candidates_.resize(most);
    unreachedGroups_ = TWalkGroups{};
    for (uint32_t g = 0; g < WalkGroups; ++g) {
        groupUnreached_[g] = table_->GroupPoints[g];
        if (groupUnreached_[g] != 0)
            unreachedGroups_.Set(g);
    }
    undecided_ = false;
    undecidedTie_ = false;
    heuristic_ = false;
    order_ = nullptr;
}

// Whether every point of the frontier that relaxes in the next wave would be left out: then no wave
// after this one can change the path, its length or the node next to the goal.
bool TWalkSearch::NothingLeftToLower(int32_t best) {
    if (!heuristic_)
        LeastToGoal();
    const float bound = static_cast<float>(best) + Margin;
    for (int32_t i = 0; i < bCount_; ++i) {
        const uint16_t e = b_[static_cast<size_t>(i)];
        if (e < points_ && done_[e] == 0 && static_cast<float>(dist_[e]) + toGoal_[e] <= bound)
            return false;
    }
    return true;
}

// Once a path is known, each point's least cost to the goal bounds what a relaxation from it can
// still change.
void TWalkSearch::LeastToGoal() {
    heuristic_ = true;
    const uint32_t n = points_;
    if (toGoal_.size() < n)
        toGoal_.resize(n);
    const float gx = static_cast<float>(Goal.X), gy = static_cast<float>(Goal.Y);
    const float ratio = static_cast<float>(std::max(0.0, goalRatio_ * (1 - 1e-6)));
    const float *px = table_->PX.data(), *py = table_->PY.data();
    float *out = toGoal_.data();
    uint32_t i = 0;
#if defined(__SSE2__)
    // Four points at a time, by the same single-precision steps as one at a time (the same values).
    const __m128 vgx = _mm_set1_ps(gx), vgy = _mm_set1_ps(gy), vratio = _mm_set1_ps(ratio);
    for (; i + 4 <= n; i += 4) {
        const __m128 dx = _mm_sub_ps(_mm_loadu_ps(px + i), vgx), dy = _mm_sub_ps(_mm_loadu_ps(py + i), vgy);
        _mm_storeu_ps(out + i,
                      _mm_mul_ps(vratio, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)))));
    }
#endif
    for (; i < n; ++i) {
        const float dx = px[i] - gx, dy = py[i] - gy;
        out[i] = ratio * std::sqrt(dx * dx + dy * dy);
    }
}

// Of two points giving the same new best, the one first in the frontier is kept. A point stands where
// its first lowering in the wave put it. That place is the full rule's when the lowering reached the
// point first or gave it a distance within the bound, and no relaxation left out earlier in the wave
// has a link to it; else a search with a wider bound decides (TieBound), once that best is final.
bool TWalkSearch::TieUndecided(int32_t best) const {
    for (int32_t i = 0; i < bCount_; ++i) {
        const uint16_t e = b_[static_cast<size_t>(i)];
        if (goalCost_[e] < 0 || dist_[e] + goalCost_[e] != best)
            continue;
        const uint16_t placed = fromB_[static_cast<size_t>(i)];
        if ((placed & UnsurePlace) != 0)
            return true;
        for (uint32_t k = table_->LinkedFromOffset[e]; k < table_->LinkedFromOffset[e + 1u]; ++k) {
            const uint16_t y = table_->LinkedFrom[k];
            if (prunedWave_[y] == wave_ && prunedAt_[y] < placed)
                return true;
        }
    }
    return false;
}

// A bound on relaxations under which the frontier order of the points that tie for the best is the
// full rule's: none of them can be lowered in their wave by a relaxation the bound leaves out, as
// such a relaxation only gives distances above the one the point had when the wave began.
int32_t TWalkSearch::TieBound(int32_t best) const {
    float bound = static_cast<float>(best);
    for (int32_t i = 0; i < bCount_; ++i) {
        const uint16_t e = b_[static_cast<size_t>(i)];
        const int32_t before = beforeB_[static_cast<size_t>(i)];
        if (goalCost_[e] < 0 || dist_[e] + goalCost_[e] != best || before >= Unreached)
            continue;
        bound = std::max(bound, static_cast<float>(before) + (heuristic_ ? toGoal_[e] : 0.0f));
    }
    return std::min<int32_t>(NoPath, static_cast<int32_t>(std::ceil(bound + Margin)) + 1);
}

bool TWalkSearch::LeftOut(uint16_t e, int32_t d) const {
    return pruning_ && (d > bound_ || (heuristic_ && static_cast<float>(d) + toGoal_[e] >
                                                         static_cast<float>(bound_) + Margin));
}

void TWalkSearch::FirstReached(uint16_t q) {
    const uint32_t g = table_->Group[q];
    if (--groupUnreached_[g] == 0)
        unreachedGroups_.Clear(g);
}

template <bool Avoiding> void TWalkSearch::ReachOnly(uint16_t e, int32_t d, const TWalkAvoid *avoid) {
    const uint16_t *targets = table_->Targets.data() + table_->Offset[e];
    const uint16_t *costs = table_->Costs.data() + table_->Offset[e];
    const uint32_t count = table_->Offset[e + 1u] - table_->Offset[e];
    ++work_.ReachPasses;
    work_.ReachChecks += count;
    const TWalkPoint &p = WalkPoints[e];
    int32_t *dist = dist_.data();
    uint32_t *record = Avoiding ? nullptr : Recording(e, count);
    for (uint32_t k = 0; k < count; ++k) {
        const uint16_t q = targets[k];
        if (dist[q] != Unreached)
            continue;
        const int32_t nd = costs[k] + d;
        if (nd >= Unreached) {
            // The full rule might have reached it with a lower distance than this one: ask it.
            undecided_ = true;
            continue;
        }
        if constexpr (Avoiding) {
            if (CrossesAvoid(*avoid, p.Floor, p.X, p.Y, WalkPoints[q].Floor, WalkPoints[q].X,
                             WalkPoints[q].Y))
                continue;
        }
        dist[q] = nd;
        prev_[q] = e;
        fromA_[static_cast<size_t>(aCount_)] = at_;
        beforeA_[static_cast<size_t>(aCount_)] = Unreached;
        a_[static_cast<size_t>(aCount_++)] = q;
        queuedWave_[q] = wave_;
        FirstReached(q);
        if (record != nullptr)
            *record++ = static_cast<uint32_t>(q) | static_cast<uint32_t>(costs[k]) << 16;
    }
    if (record != nullptr)
        Recorded(e, record);
}

// The first reaches of point e read from the order: the same points, distances and frontier places as
// its pass over all links would give.
void TWalkSearch::KeptReaches(uint16_t e, int32_t d) {
    const uint32_t *r = order_->Reaches.data() + order_->Begin[e];
    const uint32_t *end = order_->Reaches.data() + order_->End[e];
    ++work_.ReachPasses;
    ++work_.KeptReachPasses;
    int32_t *__restrict dist = dist_.data();
    uint16_t *__restrict prev = prev_.data();
    uint16_t *__restrict next = a_.data();
    uint16_t *__restrict from = fromA_.data();
    int32_t *__restrict before = beforeA_.data();
    uint32_t *__restrict queued = queuedWave_.data();
    int32_t nextCount = aCount_;
    for (; r != end; ++r) {
        const auto q = static_cast<uint16_t>(*r);
        dist[q] = static_cast<int32_t>(*r >> 16) + d;
        prev[q] = e;
        from[nextCount] = at_;
        before[nextCount] = Unreached;
        next[nextCount++] = q;
        queued[q] = wave_;
        FirstReached(q);
    }
    aCount_ = nextCount;
}

// The first reaches of point e, left out at distance d, while an order is kept: read from it when
// known, else found and written into it.
void TWalkSearch::OrderedReaches(uint16_t e, int32_t d) {
    if (!OrderHolds(d)) {
        if (table_->GroupsLinked[e].Meets(unreachedGroups_))
            ReachOnly<false>(e, d, nullptr);
    } else if (order_->Begin[e] != TReachOrder::Unknown) {
        KeptReaches(e, d);
    } else if (!table_->GroupsLinked[e].Meets(unreachedGroups_)) {
        Recorded(e, order_->Reaches.data() + order_->Filled);
    } else {
        ReachOnly<false>(e, d, nullptr);
    }
}

// Whether the order still holds once a point at distance d is relaxed; if not, it is neither read
// nor filled for the rest of this search.
bool TWalkSearch::OrderHolds(int32_t d) {
    if (order_ != nullptr && d >= orderBelow_)
        order_ = nullptr;
    return order_ != nullptr;
}

// Where point e's first reaches (at most `most`) are to be written, or null when the order is not
// filled for it (none kept, or known already).
uint32_t *TWalkSearch::Recording(uint16_t e, uint32_t most) {
    if (order_ == nullptr || order_->Begin[e] != TReachOrder::Unknown)
        return nullptr;
    if (order_->Filled + most > order_->Reaches.size()) {
        order_ = nullptr; // more first reaches than the walk points: not the order
        return nullptr;
    }
    return order_->Reaches.data() + order_->Filled;
}

void TWalkSearch::Recorded(uint16_t e, uint32_t *end) {
    order_->Begin[e] = order_->Filled;
    order_->Filled = static_cast<uint32_t>(end - order_->Reaches.data());
    order_->End[e] = order_->Filled;
}

// The order kept for the start's visible list, made ready for this search, or null: for an avoiding
// search, a list not searched from among the recent ones, or a start link too long for the rule.
TWalkSearch::TReachOrder *TWalkSearch::OrderFor() {
    if (!WalkReachOrderOn)
        return nullptr;
    const auto count = static_cast<size_t>(OpenLinks(Start));
    uint64_t key = 14695981039346656037ull ^ count;
    for (size_t k = 0; k < count; ++k) {
        if (Start.LinkCosts[k] >= Unreached)
            return nullptr;
        key = (key ^ Start.Links[k]) * 1099511628211ull;
    }
    // Most starts are searched from once: an order is kept only for a list seen again.
    if (std::find(std::begin(recentStarts_), std::end(recentStarts_), key) == std::end(recentStarts_)) {
        recentStarts_[recentAt_++ % RecentStarts] = key;
        return nullptr;
    }
    auto sameList = [&](const TReachOrder &o) {
        return o.Key == key && o.StartLinks.size() == count &&
               std::equal(o.StartLinks.begin(), o.StartLinks.end(), Start.Links.begin());
    };
    TReachOrder *order = nullptr;
    for (const std::unique_ptr<TReachOrder> &o : orders_)
        if (sameList(*o))
            order = o.get();
    if (order == nullptr) {
        if (orders_.size() < KeptOrders) {
            orders_.push_back(std::make_unique<TReachOrder>());
            order = orders_.back().get();
        } else {
            order = std::min_element(orders_.begin(), orders_.end(), [](const auto &a, const auto &b) {
                        return a->LastUse < b->LastUse;
                    })->get();
        }
        order->Key = key;
        order->StartLinks.assign(Start.Links.begin(), Start.Links.begin() + static_cast<ptrdiff_t>(count));
        order->Version = 0;
    }
    const uint32_t version = table_->Version.load(std::memory_order_relaxed);
    if (order->Version != version || order->Points != points_) {
        order->Version = version;
        order->Points = points_;
        order->Begin.assign(points_, TReachOrder::Unknown);
        order->End.resize(points_);
        order->Reaches.resize(points_ + table_->MostLinks);
        order->Filled = 0;
    }
    order->LastUse = ++uses_;
    orderBelow_ = Unreached - static_cast<int32_t>(table_->MostCost);
    return order;
}

template <bool Avoiding>
[[gnu::always_inline]] inline bool TWalkSearch::Settled(int32_t i, const TWalkAvoid *avoid) {
    const uint16_t e = b_[static_cast<size_t>(i)];
    if (e >= points_)
        return false; // the start, never left out: its distance 0 is within any bound
    if (done_[e] != 0)
        return true;
    if (!pruning_)
        return false;
    if (!heuristic_ && bound_ < NoPath && WalkGoalBoundOn)
        LeastToGoal();
    const int32_t d = dist_[e];
    if (!LeftOut(e, d))
        return false;
    done_[e] = 1;
    prunedWave_[e] = wave_;
    prunedAt_[e] = static_cast<uint16_t>(i);
    at_ = static_cast<uint16_t>(i);
    if (!Avoiding && order_ != nullptr)
        OrderedReaches(e, d);
    else if (table_->GroupsLinked[e].Meets(unreachedGroups_))
        ReachOnly<Avoiding>(e, d, avoid);
    // else no link into a group that still holds an unreached point: nothing to record
    return true;
}

template <bool Avoiding> void TWalkSearch::Relax(uint16_t e, const TWalkAvoid *avoid) {
    const bool fromStart = e == WalkStartNode;
    const uint16_t *targets, *costs;
    uint32_t count;
    if (fromStart) {
        if (startDone_)
            return;
        startDone_ = true;
        targets = Start.Links.data();
        costs = Start.LinkCosts.data();
        count = static_cast<uint32_t>(OpenLinks(Start));
    } else {
        done_[e] = 1;
        targets = table_->Targets.data() + table_->Offset[e];
        costs = table_->Costs.data() + table_->Offset[e];
        count = table_->Offset[e + 1u] - table_->Offset[e];
    }
    const int32_t d = fromStart ? 0 : dist_[e];
    // The start's first reaches are its visible list, which the order is kept for.
    uint32_t *record = !fromStart && OrderHolds(d) ? Recording(e, count) : nullptr;
    int32_t *__restrict dist = dist_.data();
    uint16_t *__restrict prev = prev_.data();
    uint32_t *__restrict queued = queuedWave_.data();
    uint16_t *__restrict next = a_.data();
    uint16_t *__restrict from = fromA_.data();
    int32_t *__restrict before = beforeA_.data();
    uint16_t *__restrict candidates = candidates_.data();
    // First the links that would lower their target's distance, found without a branch per link (most
    // links lower nothing, and which ones do cannot be foretold); then those, in link order, rechecked
    // against the distance as the links before them left it.
    ++work_.Relaxations;
    work_.LinkChecks += count;
    uint32_t found = 0;
    for (uint32_t k = 0; k < count; ++k) {
        candidates[found] = static_cast<uint16_t>(k);
        found += costs[k] + d < dist[targets[k]] ? 1 : 0;
    }
    const TWalkPoint &p = fromStart ? Start : WalkPoints[e];
    const uint32_t wave = wave_;
    int32_t nextCount = aCount_;
    for (uint32_t c = 0; c < found; ++c) {
        const uint16_t q = targets[candidates[c]];
        const int32_t nd = costs[candidates[c]] + d;
        if (nd >= dist[q])
            continue;
        if constexpr (Avoiding) {
            if (CrossesAvoid(*avoid, p.Floor, p.X, p.Y, WalkPoints[q].Floor, WalkPoints[q].X,
                             WalkPoints[q].Y))
                continue;
        }
        const bool first = dist[q] == Unreached;
        if (first) {
            FirstReached(q);
            if (record != nullptr)
                *record++ = static_cast<uint32_t>(q) | static_cast<uint32_t>(costs[candidates[c]]) << 16;
        }
        before[nextCount] = dist[q];
        dist[q] = nd;
        prev[q] = e;
        if (pruning_ && fixedBound_ == NoPath && goalCost_[q] >= 0)
            bound_ = std::min(bound_, nd + goalCost_[q]);
        next[nextCount] = q;
        const bool unsure =
            !first && (nd > bound_ || (heuristic_ && static_cast<float>(nd) + toGoal_[q] >
                                                         static_cast<float>(bound_) - Margin));
        from[nextCount] = static_cast<uint16_t>(at_ | (unsure ? UnsurePlace : 0));
        nextCount += queued[q] != wave ? 1 : 0;
        queued[q] = wave;
    }
    aCount_ = nextCount;
    if (record != nullptr)
        Recorded(e, record);
}

void TWalkSearch::Waves(const TWalkAvoid *avoid, bool toGoal, uint16_t &bestNode, int32_t &best) {
    best = NoPath;
    bestNode = WalkStartNode;
    b_[0] = WalkStartNode;
    bCount_ = 1;
    for (;;) {
        if (++wave_ == 0) {
            std::fill(queuedWave_.begin(), queuedWave_.end(), 0);
            std::fill(prunedWave_.begin(), prunedWave_.end(), 0);
            wave_ = 1;
        }
        ++work_.Waves;
        const uint16_t *frontier = b_.data();
        const int32_t size = bCount_;
        bound_ = fixedBound_ < NoPath ? fixedBound_ : best;
        if (pruning_ && !heuristic_ && bound_ < NoPath && WalkGoalBoundOn)
            LeastToGoal();
        // Most points of a frontier are left out, and most of those link only to groups reached
        // already: those are settled in this loop without a call.
        if (avoid != nullptr)
            for (int32_t i = 0; i < size; ++i) {
                if (Settled<true>(i, avoid))
                    continue;
                at_ = static_cast<uint16_t>(i);
                Relax<true>(frontier[i], avoid);
            }
        else
            for (int32_t i = 0; i < size; ++i) {
                if (Settled<false>(i, nullptr))
                    continue;
                at_ = static_cast<uint16_t>(i);
                Relax<false>(frontier[i], nullptr);
            }
        std::swap(a_, b_);
        std::swap(fromA_, fromB_);
        std::swap(beforeA_, beforeB_);
        bCount_ = aCount_;
        aCount_ = 0;
        if (bCount_ == 0)
            return;
        if (!toGoal)
            continue;
        int32_t lowest = INT32_MAX;
        const int32_t before = best;
        int32_t ties = 0;
        for (int32_t i = 0; i < bCount_; ++i) {
            const uint16_t e = b_[static_cast<size_t>(i)];
            const int32_t c = goalCost_[e];
            if (c >= 0 && dist_[e] + c <= best) {
                ties = dist_[e] + c == best ? ties + 1 : 1;
                if (dist_[e] + c < best) {
                    best = dist_[e] + c;
                    bestNode = e;
                }
            }
            lowest = std::min(lowest, dist_[e]);
        }
        if (pruning_ && fixedBound_ == NoPath && best < before) {
            undecidedTie_ = ties > 1 && TieUndecided(best);
            if (undecidedTie_)
                tieBound_ = TieBound(best);
        }
        if (lowest >= best || (pruning_ && best < NoPath && WalkGoalBoundOn && NothingLeftToLower(best)))
            return;
    }
}

void TWalkSearch::CountWork() {
    WalkWork.Waves.fetch_add(work_.Waves, std::memory_order_relaxed);
    WalkWork.Relaxations.fetch_add(work_.Relaxations, std::memory_order_relaxed);
    WalkWork.LinkChecks.fetch_add(work_.LinkChecks, std::memory_order_relaxed);
    WalkWork.ReachPasses.fetch_add(work_.ReachPasses, std::memory_order_relaxed);
    WalkWork.ReachChecks.fetch_add(work_.ReachChecks, std::memory_order_relaxed);
    WalkWork.KeptReachPasses.fetch_add(work_.KeptReachPasses, std::memory_order_relaxed);
    work_ = {};
}

bool TWalkSearch::Run(const TWalkAvoid *Avoid, uint16_t &BestNode, int32_t &Best) {
    pruning_ = true;
    Reset();
    chosen_ = Avoid == nullptr ? OrderFor() : nullptr;
    order_ = chosen_;
    const int32_t goalLinks = OpenLinks(Goal);
    for (int32_t k = 0; k < goalLinks; ++k) {
        const uint16_t e = Goal.Links[static_cast<size_t>(k)];
        if (e >= points_ || goalCost_[e] >= 0)
            continue;
        const TWalkPoint &w = WalkPoints[e];
        if (Avoid != nullptr && CrossesAvoid(*Avoid, w.Floor, w.X, w.Y, Goal.Floor, Goal.X, Goal.Y))
            continue;
        goalCost_[e] = Goal.LinkCosts[static_cast<size_t>(k)];
    }
    goalRatio_ = table_->LeastCostRatio;
    for (int32_t k = 0; k < goalLinks; ++k) {
        const uint16_t e = Goal.Links[static_cast<size_t>(k)];
        if (e < points_)
            goalRatio_ =
                std::min(goalRatio_, CostRatio(WalkPoints[e], Goal, Goal.LinkCosts[static_cast<size_t>(k)]));
    }
    Waves(Avoid, true, BestNode, Best);
    if (!undecided_ && undecidedTie_) {
        // The points that tie for the best may stand in the frontier in another order than the full
        // rule's: the search again, leaving out only relaxations that cannot lower any of them below
        // the distance it had when that wave began, which fixes their order as the full rule does.
        TWalkWork::Count(WalkWork.TieReruns);
        fixedBound_ = tieBound_;
        Reset();
        order_ = chosen_;
        Waves(Avoid, true, BestNode, Best);
        fixedBound_ = NoPath;
    }
    if (undecided_) {
        TWalkWork::Count(WalkWork.FullReruns);
        // Now and then (distances near the marks' limit): the search again
        // without leaving anything out.
        pruning_ = false;
        Reset();
        order_ = chosen_;
        Waves(Avoid, true, BestNode, Best);
    }
    for (int32_t k = 0; k < goalLinks; ++k)
        goalCost_[Goal.Links[static_cast<size_t>(k)]] = -1;
    CountWork();
    return BestNode != WalkStartNode;
}

void TWalkSearch::RunToEnd() {
    pruning_ = false;
    Reset();
    uint16_t bestNode = WalkStartNode;
    int32_t best = NoPath;
    Waves(nullptr, false, bestNode, best);
    CountWork();
}

bool TWalkSearch::NodeList(uint16_t BestNode, std::vector<uint16_t> &List) const {
    List.clear();
    uint16_t e = BestNode;
    for (;;) {
        List.push_back(e);
        if (e == WalkStartNode)
            return true;
        if (e >= points_ || List.size() > points_ + 1)
            return false;
        e = prev_[e];
    }
}

namespace {

bool PathAnswer(int32_t X0, int32_t Y0, uint8_t Floor0, int32_t X1, int32_t Y1, uint8_t Floor1,
                std::vector<uint16_t> &NodeList, int16_t &NodeCount, float &Length) {
    if (SamePoint(X0, Y0, Floor0, X1, Y1, Floor1)) {
        NodeList = {};
        NodeCount = 0;
        Length = 0;
        return true;
    }
    if (!InWalkSpace(X0, Y0, Floor0) || !InWalkSpace(X1, Y1, Floor1))
        return false;
    if (!WalkLineBlocked(Floor0, static_cast<int16_t>(X0), static_cast<int16_t>(Y0), Floor1,
                         static_cast<int16_t>(X1), static_cast<int16_t>(Y1))) {
        NodeList = {};
        NodeCount = 0;
        Length = StraightLength(X0, Y0, X1, Y1);
        return true;
    }
    return SearchPath(X0, Y0, Floor0, X1, Y1, Floor1, nullptr, NodeList, NodeCount, Length);
}

bool PathAnswerAvoiding(int32_t X0, int32_t Y0, uint8_t Floor0, int32_t X1, int32_t Y1, uint8_t Floor1,
                        int16_t AvoidFloor, int16_t AX, int16_t AY, int16_t BX, int16_t BY,
                        std::vector<uint16_t> &NodeList, int16_t &NodeCount, float &Length) {
    if (SamePoint(X0, Y0, Floor0, X1, Y1, Floor1)) {
        NodeList = {};
        NodeCount = 0;
        Length = StraightLength(X0, Y0, X1, Y1);
        return true;
    }
    if (!InWalkSpace(X0, Y0, Floor0) || !InWalkSpace(X1, Y1, Floor1))
        return false;
    const TWalkAvoid avoid{AvoidFloor, AX, AY, BX, BY};
    if (!WalkLineBlocked(Floor0, static_cast<int16_t>(X0), static_cast<int16_t>(Y0), Floor1,
                         static_cast<int16_t>(X1), static_cast<int16_t>(Y1)) &&
        Floor1 == AvoidFloor &&
        !WalkSegmentsCross(static_cast<int16_t>(X0), static_cast<int16_t>(Y0), static_cast<int16_t>(X1),
                           static_cast<int16_t>(Y1), AX, AY, BX, BY)) {
        NodeList = {};
        NodeCount = 0;
        Length = StraightLength(X0, Y0, X1, Y1);
        return true;
    }
    return SearchPath(X0, Y0, Floor0, X1, Y1, Floor1, &avoid, NodeList, NodeCount, Length);
}

void TellWatcher(TWalkQuery &query, bool found, const std::vector<uint16_t> &nodeList, int16_t nodeCount,
                 float length) {
    query.Found = found;
    if (found) {
        query.NodeCount = nodeCount;
        query.Length = length;
        query.Nodes = nodeList;
    }
    WalkWatcher->PathAnswered(query);
}

} // namespace

bool FindWalkPath(int32_t X0, int32_t Y0, uint8_t Floor0, int32_t X1, int32_t Y1, uint8_t Floor1,
                  std::vector<uint16_t> &NodeList, int16_t &NodeCount, float &Length) {
    SetErrSite(5130);
    const bool found = PathAnswer(X0, Y0, Floor0, X1, Y1, Floor1, NodeList, NodeCount, Length);
    if (WalkWatcher != nullptr) {
        TWalkQuery query;
        query.X0 = X0, query.Y0 = Y0, query.Floor0 = Floor0, query.X1 = X1, query.Y1 = Y1,
        query.Floor1 = Floor1;
        TellWatcher(query, found, NodeList, NodeCount, Length);
    }
    return found;
}

bool FindWalkPathAlt(int32_t X0, int32_t Y0, uint8_t Floor0, int32_t X1, int32_t Y1, uint8_t Floor1,
                     int16_t AvoidFloor, int16_t AX, int16_t AY, int16_t BX, int16_t BY,
                     std::vector<uint16_t> &NodeList, int16_t &NodeCount, float &Length) {
    SetErrSite(5131);
    const bool found = PathAnswerAvoiding(X0, Y0, Floor0, X1, Y1, Floor1, AvoidFloor, AX, AY, BX, BY,
                                          NodeList, NodeCount, Length);
    if (WalkWatcher != nullptr) {
        TWalkQuery query;
        query.X0 = X0, query.Y0 = Y0, query.Floor0 = Floor0, query.X1 = X1, query.Y1 = Y1,
        query.Floor1 = Floor1;
        query.Avoiding = true;
        query.AvoidFloor = AvoidFloor, query.AX = AX, query.AY = AY, query.BX = BX, query.BY = BY;
        TellWatcher(query, found, NodeList, NodeCount, Length);
    }
    return found;
}

uint16_t WalkLinkCost(int64_t Dx, int64_t Dy) {
    const int64_t square = Dx * Dx + Dy * Dy;
    // Below 2^52 the square root in double precision, correctly rounded, never reaches the next whole
    // number: truncated, it is the exact root rounded down, as in extended precision.
    constexpr int64_t Exact = int64_t{1} << 52;
    if (square >= 0 && square < Exact) {
        const auto root = static_cast<int64_t>(std::sqrt(static_cast<double>(square)));
        if (root <= UINT16_MAX)
            return static_cast<uint16_t>(root);
    }
    return static_cast<uint16_t>(std::trunc(std::sqrt(static_cast<long double>(square))));
}

void FindVisibleWalkPoints(TWalkPoint &End) {
    SetErrSite(5132);
    VisibleWalkPointsQuiet(End);
}

bool SeesAnyWalkPoint(int32_t X, int32_t Y, uint8_t Floor) {
    SetErrSite(5132);
    const TSeenSlot &slot = SeenSlot(X, Y, Floor);
    if (WalkSeenCacheOn && SeenHere(slot, X, Y, Floor))
        return !slot.Links.empty();
    if (OffTheMap(X, Y))
        return false;
    bool seen = false;
    TWalkProbe probe(Floor, static_cast<int16_t>(X), static_cast<int16_t>(Y));
    ForCandidates(X, Y, Floor, [&](uint32_t j) {
        const TWalkPoint &w = WalkPoints[j];
        seen = !probe.Blocked(w.Floor, static_cast<int16_t>(w.X), static_cast<int16_t>(w.Y));
        return seen;
    });
    return seen;
}

void ForgetVisibleWalkPoints() {
    for (TSeenSlot &slot : SeenCache)
        slot.Used = false;
    ForgetWalkShapeCells();
    WalkGraphVersion.fetch_add(1, std::memory_order_acq_rel);
}

bool GetPathLeg(int16_t Index, const std::vector<uint16_t> &NodeList, int16_t NodeCount, int16_t X0,
                int16_t Y0, int16_t Floor0, int16_t X1, int16_t Y1, int16_t Floor1, int16_t &FromX,
                int16_t &FromY, int16_t &FromFloor, int16_t &ToX, int16_t &ToY, int16_t &ToFloor) {
    SetErrSite(5133);
    if (Index < 0 || Index > NodeCount || NodeCount < 0 || static_cast<size_t>(NodeCount) > NodeList.size())
        return false;
    // Point s of the sequence start, NodeList[NodeCount - 1], ..., NodeList[0], goal.
    auto point = [&](int32_t s, int16_t &x, int16_t &y, int16_t &floor) {
        if (s == 0) {
            x = X0, y = Y0, floor = Floor0;
        } else if (s == NodeCount + 1) {
            x = X1, y = Y1, floor = Floor1;
        } else {
            const TWalkPoint &w = WalkPoints[NodeList[static_cast<size_t>(NodeCount - s)]];
            x = static_cast<int16_t>(w.X), y = static_cast<int16_t>(w.Y), floor = w.Floor;
        }
    };
    for (int32_t s = Index; s <= Index + 1; ++s)
        if (s >= 1 && s <= NodeCount && NodeList[static_cast<size_t>(NodeCount - s)] >= WalkPointsInMap())
            return false;
    point(Index, FromX, FromY, FromFloor);
    point(Index + 1, ToX, ToY, ToFloor);
    return true;
}

bool CanWalkToStartPoint(uint8_t Floor, int32_t X, int32_t Y) {
    SetErrSite(5134);
    if (StartPointCount == 0)
        return false;
    const TStartPoint &s = StartPoints[0];
    std::vector<uint16_t> list;
    int16_t count = 0;
    float length = 0;
    return FindWalkPath(X, Y, Floor, s.X, s.Y, static_cast<uint8_t>(s.Floor), list, count, length);
}

void CloseWalkLinks() {
    SetErrSite(5135);
    UpdateAllLinks(false);
    if (WalkWatcher != nullptr)
        WalkWatcher->LinksUpdated(false);
}

void ReopenWalkLinks() {
    SetErrSite(5136);
    UpdateAllLinks(true);
    if (WalkWatcher != nullptr)
        WalkWatcher->LinksUpdated(true);
}
