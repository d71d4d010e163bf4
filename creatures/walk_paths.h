// Paths over the walk-point graph: a straight walk when nothing is in the way, otherwise a chain of
// walk points found by a wave search. The search relaxes every point at most once, with the
// distance it has when its turn comes; later improvements are recorded but not passed on, so the
// path is not always the shortest and its Length may differ from the sum of its links. Callers'
// thresholds rest on these exact answers.
//
// Searches keep their marks in shared state: no two may run at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "creatures/walk_types.h"

// Predecessor of a point reached straight from the start, and the end mark of a node list.
constexpr uint16_t WalkStartNode = 65535;

// The frontier being relaxed (B) and the next one being collected (A). A point enters a frontier at
// most once per wave, so neither ever holds more than the walk points plus the start.
extern std::vector<uint16_t> PathQueueA;
extern std::vector<uint16_t> PathQueueB;
extern int32_t PathQueueACount;
extern int32_t PathQueueBCount;

// From (X0, Y0) on Floor0 to (X1, Y1) on Floor1. True with NodeList none, NodeCount 0 and Length 0
// when the two are the same point (even outside the walk space); false, outputs untouched, when an
// end is outside the walk space; true with no nodes and the straight distance when the straight
// walk is free; false with no nodes when no walk point is seen from an end or no path is found;
// otherwise true with NodeList = the walk points from the one next to the goal back to the one next
// to the start, then WalkStartNode, and NodeCount the points before that mark.
bool FindWalkPath(int32_t X0, int32_t Y0, uint8_t Floor0, int32_t X1, int32_t Y1, uint8_t Floor1,
                  std::vector<uint16_t> &NodeList, int16_t &NodeCount, float &Length);
// The same, but no step may cross the segment (AX, AY)-(BX, BY) where one of its ends lies on
// AvoidFloor. The straight walk is taken only when it is free, the goal lies on AvoidFloor and the
// walk does not cross the segment.
bool FindWalkPathAlt(int32_t X0, int32_t Y0, uint8_t Floor0, int32_t X1, int32_t Y1, uint8_t Floor1,
                     int16_t AvoidFloor, int16_t AX, int16_t AY, int16_t BX, int16_t BY,
                     std::vector<uint16_t> &NodeList, int16_t &NodeCount, float &Length);

// Fills the end record's links with every walk point whose straight walk from the record is free:
// the map file's list for the record's cell when the map carries those lists, else all walk points in
// index order. Costs are distances truncated to whole units.
void FindVisibleWalkPoints(TWalkPoint &End);
// The cost of a link across (Dx, Dy): its length truncated to whole units, as a 16-bit value.
uint16_t WalkLinkCost(int64_t Dx, int64_t Dy);
// Whether FindVisibleWalkPoints would find any walk point from (X, Y) on Floor.
bool SeesAnyWalkPoint(int32_t X, int32_t Y, uint8_t Floor);

// The walk points seen from recent ends are kept for reuse, and the searches read the walk points'
// open links from a packed copy. Whatever changes what a straight walk meets (block quads, walk
// points, the per-cell lists, the map itself) or the walk points' links and open counts calls this
// afterwards: both are made again when next needed.
void ForgetVisibleWalkPoints();
// Off: every query is worked out afresh (to compare the two in one run).
extern bool WalkSeenCacheOn;
// Off: the search leaves out only relaxations from points farther than the best path known, not
// those whose distance plus their least cost to the goal exceeds it (the same paths, to compare).
extern bool WalkGoalBoundOn;
// Off: searches from a start whose visible walk points were searched from before find the points each
// point reaches first by testing its links, instead of reading them from the earlier searches (the
// same paths, to compare).
extern bool WalkReachOrderOn;

// What the path finding has done since the last Clear (for measurements): searches over the walk
// points, those of them run again in full or with a wider bound after the quick pass (see
// TWalkSearch::Run), visibility queries worked out rather than reused (bulk jobs on other threads
// count too), and passes over every walk point's links after block quads changed.
struct TWalkWork {
    std::atomic<uint32_t> Searches{0};
    std::atomic<uint32_t> FullReruns{0};
    std::atomic<uint32_t> TieReruns{0};
    std::atomic<uint32_t> VisibleQueries{0};
    std::atomic<uint32_t> LinkUpdates{0};
    // Inside the searches: waves, relaxations over all links, links those checked, relaxations that
    // only recorded the points they reached first, links those checked, and of those relaxations the
    // ones that read the points from earlier searches from the same visible walk points.
    std::atomic<uint64_t> Waves{0};
    std::atomic<uint64_t> Relaxations{0};
    std::atomic<uint64_t> LinkChecks{0};
    std::atomic<uint64_t> ReachPasses{0};
    std::atomic<uint64_t> ReachChecks{0};
    std::atomic<uint64_t> KeptReachPasses{0};
    void Clear() {
        for (std::atomic<uint32_t> *c : {&Searches, &FullReruns, &TieReruns, &VisibleQueries, &LinkUpdates})
            c->store(0, std::memory_order_relaxed);
        for (std::atomic<uint64_t> *c :
             {&Waves, &Relaxations, &LinkChecks, &ReachPasses, &ReachChecks, &KeptReachPasses})
            c->store(0, std::memory_order_relaxed);
    }
    static void Count(std::atomic<uint32_t> &c) { c.fetch_add(1, std::memory_order_relaxed); }
};
extern TWalkWork WalkWork;

// Leg Index of the path start, NodeList[NodeCount - 1], ..., NodeList[0], goal. False (nothing
// written) for an index outside 0..NodeCount.
bool GetPathLeg(int16_t Index, const std::vector<uint16_t> &NodeList, int16_t NodeCount, int16_t X0,
                int16_t Y0, int16_t Floor0, int16_t X1, int16_t Y1, int16_t Floor1, int16_t &FromX,
                int16_t &FromY, int16_t &FromFloor, int16_t &ToX, int16_t &ToY, int16_t &ToFloor);

// A path exists from the point to the map's first start point.
bool CanWalkToStartPoint(uint8_t Floor, int32_t X, int32_t Y);

// After block quads were added: every open link whose straight walk is now blocked is closed.
void CloseWalkLinks();
// After block quads were removed: every closed link whose straight walk is free again is opened.
void ReopenWalkLinks();
