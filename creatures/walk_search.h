// Inside the path finding: the wave search with its marks in one object, so that bulk jobs can run
// one search per thread over the same (unchanging) graph. The game's own searches use one shared
// object whose queues are PathQueueA and PathQueueB.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "creatures/walk_types.h"

// A segment no step may cross where one of the step's ends lies on Floor.
struct TWalkAvoid {
    int16_t Floor;
    int16_t AX, AY, BX, BY;
};

struct TWalkLinkTable;

// A set of groups of walk points (by index).
constexpr uint32_t WalkGroups = 256;
struct TWalkGroups {
    uint64_t Bits[WalkGroups / 64] = {};
    void Set(uint32_t g) { Bits[g / 64] |= uint64_t{1} << (g % 64); }
    void Clear(uint32_t g) { Bits[g / 64] &= ~(uint64_t{1} << (g % 64)); }
    bool Meets(const TWalkGroups &o) const {
        uint64_t any = 0;
        for (uint32_t w = 0; w < WalkGroups / 64; ++w)
            any |= Bits[w] & o.Bits[w];
        return any != 0;
    }
};

class TWalkSearch {
public:
    TWalkSearch();
    // A search that collects its frontiers in the given queues.
    TWalkSearch(std::vector<uint16_t> &queueA, std::vector<uint16_t> &queueB, int32_t &countA,
                int32_t &countB);
    ~TWalkSearch();
    TWalkSearch(const TWalkSearch &) = delete;
    TWalkSearch &operator=(const TWalkSearch &) = delete;

    // The two end records; SetEnd places one and finds the walk points it sees.
    TWalkPoint Start, Goal;
    void SetEnd(TWalkPoint &End, int32_t X, int32_t Y, uint8_t Floor);

    // The whole search between Start and Goal. False when no path is found; else the best node next
    // to the goal and the path's length as computed.
    bool Run(const TWalkAvoid *Avoid, uint16_t &BestNode, int32_t &Best);
    // The waves from Start until the frontier is empty, with no goal: afterwards Reached(i) is each
    // walk point's final distance, or -1 for a point the waves never reached (or that does not exist).
    // A search for any goal would have stopped with the same length, min over the goal's reached links
    // of (final distance + link cost).
    void RunToEnd();
    static constexpr int32_t UnreachedMark = 65534; // the distance mark of a point not reached yet
    int32_t Reached(uint32_t Point) const {
        const int32_t d = dist_[Point];
        return d >= UnreachedMark ? -1 : d;
    }
    // The node list of the path ending at BestNode (false if its predecessor chain is broken).
    bool NodeList(uint16_t BestNode, std::vector<uint16_t> &List) const;

private:
    void Reset();
    void LeastToGoal();
    bool NothingLeftToLower(int32_t best);
    // Whether the walk point at place i of the frontier needs no relaxation over all its links: it was
    // relaxed already, or its distance plus its least cost to the goal exceeds the bound, the length of
    // a path known so far (a point that gives the goal a path of some length in this wave is in the next
    // frontier with that length or less, so the search ends with that length or less). Beyond that
    // nothing the point lowers can be on the path found or change the answer: only the points it reaches
    // first count, as they fix the order of the next frontier, and those it records (ReachOnly).
    template <bool Avoiding> bool Settled(int32_t i, const TWalkAvoid *avoid);
    // Relaxes the start once, or point e, which Settled left to relax, with all its links.
    template <bool Avoiding> void Relax(uint16_t e, const TWalkAvoid *avoid);
    bool LeftOut(uint16_t e, int32_t d) const;
    template <bool Avoiding> void ReachOnly(uint16_t e, int32_t d, const TWalkAvoid *avoid);
    void FirstReached(uint16_t q);
    // The first reaches of searches from one visible list of the start (walk_paths.cpp).
    struct TReachOrder;
    TReachOrder *OrderFor();
    void OrderedReaches(uint16_t e, int32_t d);
    void KeptReaches(uint16_t e, int32_t d);
    bool OrderHolds(int32_t d);
    uint32_t *Recording(uint16_t e, uint32_t most);
    void Recorded(uint16_t e, uint32_t *end);
    bool TieUndecided(int32_t best) const;
    int32_t TieBound(int32_t best) const;
    void Waves(const TWalkAvoid *avoid, bool toGoal, uint16_t &bestNode, int32_t &best);
    void CountWork();

    std::vector<uint16_t> ownA_, ownB_;
    int32_t ownACount_ = 0, ownBCount_ = 0;
    std::vector<uint16_t> &a_, &b_;
    int32_t &aCount_, &bCount_;
    // Marks for every possible u16 index; entries at or past the walk point count hold distance -1,
    // so a link naming a point that does not exist is never followed.
    std::vector<int32_t> dist_;
    std::vector<uint16_t> prev_;
    std::vector<uint8_t> done_;
    std::vector<uint32_t> queuedWave_;
    // Per frontier place, the place in the frontier before of the relaxation that put it there (with
    // a mark where that may not be the full rule's).
    std::vector<uint16_t> fromA_, fromB_;
    // Per frontier place, the distance the point had before the lowering that put it there.
    std::vector<int32_t> beforeA_, beforeB_;
    uint16_t at_ = 0; // the place of the point being relaxed
    // The wave and place of each relaxation that left links out.
    std::vector<uint32_t> prunedWave_;
    std::vector<uint16_t> prunedAt_;
    std::vector<int32_t> goalCost_;
    const TWalkLinkTable *table_ = nullptr;    // the packed links of the walk points
    std::vector<uint16_t> candidates_;         // links that may lower a distance, per relaxation
    uint32_t groupUnreached_[WalkGroups] = {}; // points not reached yet, per group of the link table
    TWalkGroups unreachedGroups_;              // the groups that hold such a point
    bool pruning_ = false;                     // Relax leaves out what cannot change the answer
    // A relaxation is left out when its distance plus the point's least cost to the goal exceeds the
    // bound (kept while a path is known).
    bool heuristic_ = false;
    std::vector<float> toGoal_;
    double goalRatio_ = 1;       // least cost ratio of the links and the goal's links
    bool undecided_ = false;     // the answer may differ from the full rule's: run that
    bool undecidedTie_ = false;  // so may the node that gave the best path so far: run again
    int32_t tieBound_ = 0;       // with this bound
    int32_t fixedBound_ = 65535; // the bound of such a run (65535: none, the best path known)
    int32_t bound_ = 0;          // the length of a path known so far
    uint32_t wave_ = 0;
    // This search's work, added to WalkWork when it ends.
    struct {
        uint64_t Waves, Relaxations, LinkChecks, ReachPasses, ReachChecks, KeptReachPasses;
    } work_{};
    uint32_t points_ = 0; // the walk point count the marks were last reset for
    bool startDone_ = false;
    // The orders kept for recent visible lists of the start, and the keys of the lists last searched
    // from: an order is kept for a list searched from before.
    static constexpr size_t KeptOrders = 8, RecentStarts = 32;
    std::vector<std::unique_ptr<TReachOrder>> orders_;
    uint64_t recentStarts_[RecentStarts] = {};
    uint32_t recentAt_ = 0;
    uint64_t uses_ = 0;
    TReachOrder *chosen_ = nullptr; // the order of this search's start, if one is kept
    TReachOrder *order_ = nullptr;  // the same while the waves reach points as it says
    int32_t orderBelow_ = 0;        // the distances below which every link reaches its unreached target
};
