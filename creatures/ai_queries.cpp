/*
 * Reads the shared tables of players, traps, emitters, magnets, teleports and containers and turns
 * them into answers, distances and points that computer players decide by. Route questions share
 * one pattern: a walk finder yields a node list, AnyLeg replays it leg by leg, and a test is put
 * to each leg against a trap's middle line, a launcher lane or a magnet circle. The lasting state
 * written here is the SeenBy flags of the magnets: AiMarkObjectSeen, AiSpotMagnets and
 * AiNoteMagnetCatch set them, and the safe-path functions read them later. AiDodgeBomb differs
 * from the rest in that it sends its player walking.
 */
#include "creatures/ai_queries.h"

#include <algorithm>
#include <cmath>

#include "core/fights.h"
#include "core/game_state.h"
#include "core/geometry.h"
#include "core/players.h"
#include "core/random.h"
#include "core/walk_tests.h"
#include "creatures/ai_driver.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "creatures/walk_space.h"
#include "data/map_data.h"
#include "world/emitters.h"
#include "world/map_objects.h"
#include "world/traps.h"
#include "world/world_tables.h"

// Index 0 is unused; heroes are 1..7.
const float HeroAiFactor[8] = {0.002f, 0.002f, 0.002f, 0.002f, 0.002f, 0.002f, 0.002f, 0.002f};

namespace {

constexpr double Pi = 3.14159265358979323846;

// Clamps the class to 0..7 so that it can index the eight entries of HeroAiFactor; a class outside
// that range reads an edge entry, not memory past the table.
int Hero(const TPlayerRec &p) {
    return std::clamp<int>(p.HeroClass, 0, 7);
}

// The box runs from ViewOrigin to ViewOrigin + ViewSize, edges included, and margin widens it on
// all four sides. With origin 100, width 640 and margin 20, x passes from 80 to 760.
bool InBox(int32_t x, int32_t y, const TPlayerRec &b, int32_t margin) {
    const int32_t ox = b.ViewOrigin[0], oy = b.ViewOrigin[1];
    return x >= ox - margin && x <= ox + b.ViewSize[0] + margin && y >= oy - margin &&
           y <= oy + b.ViewSize[1] + margin;
}

// Box test, then Euclidean, edge included.
bool Within(int64_t dx, int64_t dy, int64_t r) {
    // The 64-bit parameters hold squares that 32 bits could not: an offset of 50000 squares to 2.5
    // billion.
    return std::abs(dx) <= r && std::abs(dy) <= r && dx * dx + dy * dy <= r * r;
}

// Saturates where a plain cast would wrap: 40000 becomes 32767, while the cast would give -25536
// and throw the point far to the other side.
int16_t Clamp16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// Calls Leg for every leg of the path start, nodes last to first, goal; stops when it answers true.
template <typename F>
bool AnyLeg(int32_t x0, int32_t y0, int32_t f0, int32_t x1, int32_t y1, int32_t f1,
            const std::vector<uint16_t> &nodes, int16_t count, F leg) {
    // The loop includes count because a path of count nodes has count + 1 legs: two nodes give
    // start to node, node to node and node to goal. With no nodes the single leg runs straight
    // from start to goal.
    for (int16_t k = 0; k <= count; ++k) {
        int16_t ax, ay, af, bx, by, bf;
        // A leg that cannot be fetched ends the scan, and the answer is then false for whatever
        // was tested so far.
        if (!GetPathLeg(k, nodes, count, Clamp16(x0), Clamp16(y0), Clamp16(f0), Clamp16(x1), Clamp16(y1),
                        Clamp16(f1), ax, ay, af, bx, by, bf))
            break;
        if (leg(ax, ay, af, bx, by, bf))
            return true;
    }
    return false;
}

// Reduces the trap's box to one horizontal line at half its height, from the left edge to the
// right. A box from y 100 to 140 is tested at y 120, so a leg that merely clips a corner does not
// count as crossing.
bool CrossesTrapMiddle(const TTrap &t, int16_t ax, int16_t ay, int16_t bx, int16_t by) {
    const int16_t ym = static_cast<int16_t>((t.KillBox[1] + t.KillBox[3]) / 2);
    return SegmentsCross16(ax, ay, bx, by, t.KillBox[0], ym, t.KillBox[2], ym);
}

// The walk from the player to its route's end, for the route tests.
bool RouteWalk(const TPlayerRec &p, std::vector<uint16_t> &nodes, int16_t &count) {
    float length = 0;
    // PathGoal[2] is the goal's floor. The walk is searched afresh from where the player stands
    // now and not read from its stored WalkPath, so each call costs a path search.
    return FindWalkPath(p.X, p.Y, p.Floor, p.PathGoal[0], p.PathGoal[1], static_cast<uint8_t>(p.PathGoal[2]),
                        nodes, count, length);
}

// KillBox is left, top, right, bottom, with the edges counted in. The floor is not looked at; a
// caller that needs it compares it itself, as SwitchWouldHurt does.
bool InTrapBox(const TTrap &t, int32_t x, int32_t y) {
    return x >= t.KillBox[0] && x <= t.KillBox[2] && y >= t.KillBox[1] && y <= t.KillBox[3];
}

} // namespace

bool PlayerInView(int32_t A, int32_t B) {
    return PlayerInViewMargin(A, B, 0);
}

// A is the one looked for and B the viewer: A's position is tested against B's view box, so
// swapping the two can change the answer.
bool PlayerInViewMargin(int32_t A, int32_t B, int32_t Margin) {
    const TPlayerRec *a = GamePlayerAt(A), *b = GamePlayerAt(B);
    if (a == nullptr || b == nullptr)
        return false;
    // A magician whose special is active stays unseen however near it stands, and so does a player
    // on another floor or no longer present.
    if ((a->HeroClass == AiHeroMagician && a->SpecialActive) || a->Floor != b->Floor || !PlayerPresent(*a))
        return false;
    return InBox(a->X, a->Y, *b, Margin);
}

// Only the floor and the box count for a point; the hiding rules of PlayerInViewMargin have no
// part here.
bool PointInView(int32_t X, int32_t Y, int32_t Floor, int32_t B) {
    const TPlayerRec *b = GamePlayerAt(B);
    return b != nullptr && b->Floor == Floor && InBox(X, Y, *b, 0);
}

bool AnyPlayerInView(int32_t B) {
    for (int32_t a = 0; a < PlayersInGame(); ++a)
        if (a != B && PlayerInView(a, B))
            return true;
    return false;
}

// Check for the negative result before comparing distances, since -1.0 would pass for nearer than
// any real walk.
float PlayerWalkDistance(int32_t A, int32_t B) {
    const TPlayerRec *a = GamePlayerAt(A), *b = GamePlayerAt(B);
    if (a == nullptr || b == nullptr)
        return -1.0f;
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    float length = 0;
    if (!FindWalkPath(a->X, a->Y, a->Floor, b->X, b->Y, b->Floor, nodes, count, length))
        return -1.0f;
    return length;
}

float ManaNeededForWalk(int32_t Player, float Distance) {
    const TPlayerRec *p = GamePlayerAt(Player);
    return Distance * HeroAiFactor[p != nullptr ? Hero(*p) : 0] * 4 + 20;
}

// Counts the drain once and adds 10, so the same 1000 units need 12 here against 28 in
// ManaNeededForWalk.
float ManaNeededForExit(int32_t Player, float Distance) {
    const TPlayerRec *p = GamePlayerAt(Player);
    return Distance * HeroAiFactor[p != nullptr ? Hero(*p) : 0] + 10;
}

namespace {

// The scan behind PlayerNear and PlayerNearInLine. The circle's edge is left out, unlike in
// Within: at Radius 50 a player exactly 50 away is not near. extra is asked last, so a costly test
// runs only for players already in range. An Except that matches no index leaves nobody out.
template <typename F>
bool AnyPlayerNear(int32_t Floor, int32_t X, int32_t Y, int32_t Radius, int32_t Except, F extra) {
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        const TPlayerRec &o = PlayerRecords[i];
        if (i == Except || !PlayerPresent(o) || AiHidden(o) || o.Floor != Floor)
            continue;
        const int64_t dx = o.X - X, dy = o.Y - Y;
        if (std::abs(dx) <= Radius && std::abs(dy) <= Radius &&
            dx * dx + dy * dy < static_cast<int64_t>(Radius) * Radius && extra(o))
            return true;
    }
    return false;
}

} // namespace

bool PlayerNear(int32_t Floor, int32_t X, int32_t Y, int32_t Radius, int32_t Except) {
    return AnyPlayerNear(Floor, X, Y, Radius, Except, [](const TPlayerRec &) { return true; });
}

bool PlayerNearInLine(int32_t Floor, int32_t X, int32_t Y, int32_t Radius, int32_t Except) {
    return AnyPlayerNear(Floor, X, Y, Radius, Except, [&](const TPlayerRec &o) {
        // AnyPlayerNear has already matched the floors, so both ends of the line can take Floor.
        return !WalkLineBlocked(Clamp16(Floor), Clamp16(X), Clamp16(Y), Clamp16(Floor), Clamp16(o.X),
                                Clamp16(o.Y));
    });
}

// Folds the difference of the two facings into 0..180 degrees: 350 and 10 differ by 340, which
// folds to 20. An unknown player gives 0, the same answer as two players facing alike.
float FacingDifference(int32_t A, int32_t B) {
    const TPlayerRec *a = GamePlayerAt(A), *b = GamePlayerAt(B);
    if (a == nullptr || b == nullptr)
        return 0;
    float d = std::fabs(a->FacingAngle - b->FacingAngle);
    while (d > 360)
        d -= 360;
    if (d > 180)
        d = 360 - d;
    return d;
}

// Measures in a straight line, so a point behind a wall counts as near although the walk to it may
// be long.
bool NearManaPoint(int32_t Player, int32_t Radius) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (p == nullptr)
        return false;
    const size_t n = PointsOfInterestInMap();
    for (size_t i = 0; i < n; ++i) {
        const TPointOfInterest &m = PointsOfInterest[i];
        if (m.Floor == p->Floor && Within(m.X - p->X, m.Y - p->Y, Radius))
            return true;
    }
    return false;
}

bool DangerAt(int32_t X, int32_t Y, int32_t Floor) {
    // The finders take a 16-bit floor; without this test a floor outside that range would wrap
    // round and be looked up as a different one.
    if (Floor < 0 || Floor > 65535)
        return false;
    uint16_t t = 0, e = 0;
    // A trap counts only while it is Active. An inactive one does not settle the matter, as the
    // point must still pass the emitter lookup.
    if (FindTrapAt(static_cast<uint16_t>(Floor), X, Y, t) && t < TrapsInMap() && Traps[t].Active)
        return true;
    return FindEmitterAt(static_cast<uint16_t>(Floor), X, Y, e);
}

bool HitsPlayerBox(int32_t Player, int32_t Floor, int32_t X, int32_t Y, int32_t Z, int32_t Margin) {
    const TPlayerRec *p = GamePlayerAt(Player);
    // Subtracting Z moves the event up the view: one raised by 30 at y 200 is tested at y 170.
    return p != nullptr && p->Floor == Floor && InBox(X, Y - Z, *p, Margin);
}

bool HitsPlayerBoxes(int32_t I, int32_t J, int32_t Floor, int32_t X, int32_t Y, int32_t Z, int32_t Margin) {
    if (HitsPlayerBox(I, Floor, X, Y, Z, Margin))
        return true;
    return J >= 0 && HitsPlayerBox(J, Floor, X, Y, Z, Margin);
}

// Extends the present leg in a straight line: the unit vector towards the next Waypoint times
// StepSpeed times Steps. With the waypoint 30 right and 40 down, speed 2 and 10 steps, the move is
// 12 right and 16 down. It does not turn at the waypoint, so a large Steps can run past it. For an
// unknown Index the outputs keep what the caller put in them.
void PredictPosition(int32_t Index, int32_t Steps, int32_t &Floor, int32_t &X, int32_t &Y) {
    const TPlayerRec *pp = GamePlayerAt(Index);
    if (pp == nullptr)
        return;
    const TPlayerRec &p = *pp;
    Floor = p.Floor;
    X = p.X;
    Y = p.Y;
    const double vx = p.Waypoint[0] - p.ExactX, vy = p.Waypoint[1] - p.ExactY;
    const double len = std::hypot(vx, vy);
    // A player standing exactly on its waypoint has len 0; leaving here avoids dividing by it and
    // answers with the present position.
    if (!p.Moving || p.IsOut || len == 0)
        return;
    const int32_t fx = static_cast<int32_t>(p.X + vx / len * p.StepSpeed * Steps);
    const int32_t fy = static_cast<int32_t>(p.Y + vy / len * p.StepSpeed * Steps);
    X = fx;
    Y = fy;
    // n is the longer axis of the move. A move too short to change either whole coordinate makes
    // it 0, and the loop, which divides by n, is not entered.
    const int32_t n = std::max(std::abs(fx - p.X), std::abs(fy - p.Y));
    for (int32_t i = 1; i <= n; i += 4) {
        const int32_t sx = p.X + (fx - p.X) * i / n, sy = p.Y + (fy - p.Y) * i / n;
        if (!CanStandAt(Index, sx, sy, p.Floor, true)) {
            X = sx;
            Y = sy;
        }
    }
}

// Tries 16 facings 22.5 degrees apart, with 0 pointing towards smaller y and 4 towards larger x.
// Each puts a strike point at the hero's reach, and the one landing nearest (X, Y) wins if it is
// under the limit. With a reach of 40 and a target 40 to the right, direction 4 lands on it.
// Direction is written only when the answer is true.
bool FindStrikeDirection(int32_t Player, int32_t X, int32_t Y, int32_t &Direction) {
    const TPlayerRec *pp = GamePlayerAt(Player);
    if (pp == nullptr)
        return false;
    const TPlayerRec &p = *pp;
    static const double limits[3] = {15, 19, 24};
    // The limit is how far from the target a strike point may land. Any AiDifficulty above 2
    // shares the third entry, which keeps the index inside the table.
    const double limit =
        FindPointOfInterest(static_cast<uint16_t>(Player)) ? 29 : limits[std::min<int>(p.AiDifficulty, 2)];
    const double r = HeroReach[Hero(p)];
    double best = 100;
    bool found = false;
    for (int32_t d = 0; d < 16; ++d) {
        const double a = d * 22.5 * Pi / 180.0;
        const double rx = p.ExactX + r * std::sin(a), ry = p.ExactY - r * std::cos(a);
        const double dist = std::hypot(rx - X, ry - Y);
        // best starts above every limit, so the first point within the limit is taken; on a tie
        // the later direction replaces the earlier.
        if (dist < limit && dist <= best) {
            best = dist;
            Direction = d;
            found = true;
        }
    }
    return found;
}

// Rewrites all eight flags from what is in view at this moment, clearing those that do not hold.
// Calling it again for the same magnet would therefore wipe what AiSpotMagnets and
// AiNoteMagnetCatch have recorded since.
void AiMarkObjectSeen(int32_t Magnet) {
    if (Magnet < 0 || Magnet >= MagnetCount || static_cast<size_t>(Magnet) >= Magnets.size())
        return;
    TMagnet &m = Magnets[static_cast<size_t>(Magnet)];
    for (int32_t i = 0; i < 8; ++i) {
        const TPlayerRec *p = GamePlayerAt(i);
        m.SeenBy[i] = p != nullptr && p->IsComputer && PointInView(m.X, m.Y, m.Floor, i) ? 1 : 0;
    }
}

// Only adds knowledge, so a magnet once spotted stays known after it leaves the view. It needs a
// VisionTime of at least 1, and Player must be below 8 because SeenBy has eight entries.
void AiSpotMagnets(int32_t Player) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (p == nullptr || !p->IsComputer || p->VisionTime < 1 || Player >= 8)
        return;
    const size_t n = MagnetsInPlay();
    for (size_t k = 0; k < n; ++k) {
        TMagnet &m = Magnets[k];
        if (m.Owner != Player && !m.SeenBy[Player] && PointInView(m.X, m.Y, m.Floor, Player))
            m.SeenBy[Player] = 1;
    }
}

// Being caught teaches as well as seeing does: an armed magnet whose centre lies within 0.96 of
// its radius becomes known without any vision. A radius of 80 gives 76.8, cut to 76. Human players
// get the flag too.
void AiNoteMagnetCatch(int32_t Player) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (p == nullptr || Player >= 8)
        return;
    const size_t n = MagnetsInPlay();
    for (size_t k = 0; k < n; ++k) {
        TMagnet &m = Magnets[k];
        if (m.Armed && m.Floor == p->Floor &&
            Within(m.X - p->X, m.Y - p->Y, static_cast<int64_t>(0.96 * m.Radius)))
            m.SeenBy[Player] = 1;
    }
}

// Knowledge plays no part: an armed magnet counts even if nobody has seen it. The circle is a
// little smaller than in AiNoteMagnetCatch, 72 units for a radius of 80.
bool InArmedMagnet(int32_t X, int32_t Y, int32_t Floor) {
    const size_t n = MagnetsInPlay();
    for (size_t k = 0; k < n; ++k) {
        const TMagnet &m = Magnets[k];
        if (m.Armed && m.Floor == Floor && Within(m.X - X, m.Y - Y, static_cast<int64_t>(0.91 * m.Radius)))
            return true;
    }
    return false;
}

// Asks for knowledge and not for arming, the reverse of InArmedMagnet: a seen magnet blocks the
// segment even while it is unarmed.
bool SegmentCrossesSeenMagnet(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, int32_t Floor, int32_t Player) {
    if (Player < 0 || Player >= 8)
        return false;
    const size_t n = MagnetsInPlay();
    for (size_t k = 0; k < n; ++k) {
        const TMagnet &m = Magnets[k];
        if (m.Floor == Floor && m.SeenBy[Player] &&
            SegmentCrossesCircle(X0, Y0, X1, Y1, m.X, m.Y, static_cast<int32_t>(0.9 * m.Radius)))
            return true;
    }
    return false;
}

// Judges the one walk that FindWalkPath returns and does not look for a way round. False can mean
// that there is no walk or that it crosses a known magnet; in the second case the outputs still
// describe the rejected walk, so go by the return value first.
bool FindSafePath(int32_t X0, int32_t Y0, int32_t Floor0, int32_t X1, int32_t Y1, int32_t Floor1,
                  int32_t Player, std::vector<uint16_t> &NodeList, int16_t &NodeCount, float &Length) {
    NodeList.clear();
    NodeCount = 0;
    Length = 0;
    // The walk finder takes 8-bit floors, so larger or negative ones are refused before the casts
    // could turn them into other floors.
    if (Floor0 < 0 || Floor0 > 255 || Floor1 < 0 || Floor1 > 255 ||
        !FindWalkPath(X0, Y0, static_cast<uint8_t>(Floor0), X1, Y1, static_cast<uint8_t>(Floor1), NodeList,
                      NodeCount, Length))
        return false;
    if (InArmedMagnet(X0, Y0, Floor1))
        return true;
    // Only magnets this player knows of count; with none known every walk is safe.
    bool anyKnown = false;
    if (Player >= 0 && Player < 8)
        for (int32_t k = 0; k < MagnetsInPlay(); ++k)
            anyKnown = anyKnown || Magnets[static_cast<size_t>(k)].SeenBy[Player];
    if (!anyKnown)
        return true;
    // A leg whose ends lie on different floors is not tested, since a magnet belongs to a single
    // floor.
    return !AnyLeg(X0, Y0, Floor0, X1, Y1, Floor1, NodeList, NodeCount,
                   [&](int16_t ax, int16_t ay, int16_t af, int16_t bx, int16_t by, int16_t bf) {
                       return af == bf && SegmentCrossesSeenMagnet(ax, ay, bx, by, af, Player);
                   });
}

bool SafePathLength(int32_t X0, int32_t Y0, int32_t Floor0, int32_t X1, int32_t Y1, int32_t Floor1,
                    int32_t Player, float &Length) {
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    return FindSafePath(X0, Y0, Floor0, X1, Y1, Floor1, Player, nodes, count, Length);
}

bool SafePathExists(int32_t X0, int32_t Y0, int32_t Floor0, int32_t X1, int32_t Y1, int32_t Floor1,
                    int32_t Player) {
    float length = 0;
    return SafePathLength(X0, Y0, Floor0, X1, Y1, Floor1, Player, length);
}

bool PathCrossesTrap(int32_t Player, int32_t Trap) {
    const TPlayerRec *pp = GamePlayerAt(Player);
    if (Trap < 0 || Trap >= TrapCount || Trap >= TrapCapacity || pp == nullptr)
        return false;
    const TPlayerRec &p = *pp;
    // A player who stands, attacks or is being knocked back is not following its route at the
    // moment, so it crosses nothing.
    if (!PlayerPresent(p) || !p.Moving || p.KnockBack || p.Attacking)
        return false;
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    if (!RouteWalk(p, nodes, count))
        return false;
    const TTrap &t = Traps[Trap];
    return AnyLeg(p.X, p.Y, p.Floor, p.PathGoal[0], p.PathGoal[1], p.PathGoal[2], nodes, count,
                  [&](int16_t ax, int16_t ay, int16_t af, int16_t bx, int16_t by, int16_t) {
                      // The floor on which a leg starts decides which trap it can meet, also for a
                      // leg that changes floors.
                      return af == t.Floor && CrossesTrapMiddle(t, ax, ay, bx, by);
                  });
}

// Works on a walk the caller already has, such as the list from FindSafePath, and so saves a
// second search. Every trap on the leg's floor counts, whether Active or not.
bool RouteCrossesTrap(int32_t X0, int32_t Y0, int32_t Floor0, int32_t X1, int32_t Y1, int32_t Floor1,
                      const std::vector<uint16_t> &NodeList, int16_t NodeCount) {
    const int32_t traps = TrapsInMap();
    return AnyLeg(X0, Y0, Floor0, X1, Y1, Floor1, NodeList, NodeCount,
                  [&](int16_t ax, int16_t ay, int16_t af, int16_t bx, int16_t by, int16_t) {
                      for (int32_t t = 0; t < traps; ++t)
                          if (Traps[t].Floor == af && CrossesTrapMiddle(Traps[t], ax, ay, bx, by))
                              return true;
                      return false;
                  });
}

// Replays the route as PathCrossesTrap does, but tests each leg against the whole FlameRect and
// not a middle line. A player busy with a container is also taken as not walking.
bool RouteCrossesLane(int32_t Player, int32_t Launcher) {
    const TPlayerRec *pp = GamePlayerAt(Player);
    if (pp == nullptr || Launcher < 0 || static_cast<uint32_t>(Launcher) >= EmitterCount ||
        Launcher >= EmitterTableSize)
        return false;
    const TPlayerRec &p = *pp;
    if (!PlayerPresent(p) || p.Attacking || p.KnockBack || p.UsingContainer || !p.Moving)
        return false;
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    if (!RouteWalk(p, nodes, count))
        return false;
    const int16_t *r = Emitters[Launcher].FlameRect;
    return AnyLeg(p.X, p.Y, p.Floor, p.PathGoal[0], p.PathGoal[1], p.PathGoal[2], nodes, count,
                  [&](int16_t ax, int16_t ay, int16_t, int16_t bx, int16_t by, int16_t) {
                      return SegmentHitsRect16(ax, ay, bx, by, r[0], r[1], r[2], r[3]);
                  });
}

// Hands FindWalkPathAlt the same middle line that CrossesTrapMiddle tests and stops at the first
// point with a walk. When none has one, this costs a path search for each point on the map.
bool ManaPointReachableAvoiding(int32_t Floor, int32_t X, int32_t Y, int32_t Trap) {
    if (Trap < 0 || Trap >= TrapCount || Trap >= TrapCapacity || Floor < 0 || Floor > 255)
        return false;
    const TTrap &t = Traps[Trap];
    const int16_t ym = static_cast<int16_t>((t.KillBox[1] + t.KillBox[3]) / 2);
    const size_t n = PointsOfInterestInMap();
    for (size_t i = 0; i < n; ++i) {
        const TPointOfInterest &m = PointsOfInterest[i];
        std::vector<uint16_t> nodes;
        int16_t count = 0;
        float length = 0;
        if (m.Floor >= 0 && m.Floor <= 255 &&
            FindWalkPathAlt(X, Y, static_cast<uint8_t>(Floor), m.X, m.Y, static_cast<uint8_t>(m.Floor),
                            static_cast<int16_t>(t.Floor), t.KillBox[0], ym, t.KillBox[2], ym, nodes, count,
                            length))
            return true;
    }
    return false;
}

// Treats the other player as a box reaching 13 units each way and tests the route in three parts:
// the present position to the waypoint, the stored nodes still ahead, and the last node to the
// goal. It reads the stored WalkPath, so no new path search is made.
bool PlayerOnRoute(int32_t Other, int32_t Ai, int32_t Distance) {
    const TPlayerRec *op = GamePlayerAt(Other), *ap = GamePlayerAt(Ai);
    if (op == nullptr || ap == nullptr)
        return false;
    const TPlayerRec &o = *op, &a = *ap;
    if (!PlayerPresent(o) || o.Floor != a.Floor)
        return false;
    const int64_t dx = o.X - a.X, dy = o.Y - a.Y;
    if ((std::abs(dx) >= Distance && std::abs(dy) >= Distance) ||
        dx * dx + dy * dy > static_cast<int64_t>(Distance) * Distance)
        return false;
    const int16_t l = Clamp16(o.X - 13), r = Clamp16(o.X + 13), t = Clamp16(o.Y - 13), b = Clamp16(o.Y + 13);
    if (SegmentHitsRect16(Clamp16(a.X), Clamp16(a.Y), Clamp16(a.Waypoint[0]), Clamp16(a.Waypoint[1]), l, t, r,
                          b))
        return true;
    if (!a.Moving || a.PathEntry < 0 || a.WalkPath.empty())
        return false;
    const int32_t count = AiRouteLength(a);
    // An index outside the route or an id beyond the map's walk points gives null, and the leg
    // that needs it is skipped.
    auto node = [&](int32_t k) -> const TWalkPoint * {
        if (k < 0 || k >= count)
            return nullptr;
        const uint16_t id = a.WalkPath[static_cast<size_t>(k)];
        return id < WalkPointsInMap() ? &WalkPoints[id] : nullptr;
    };
    // The nodes are stored goal first, so the index falls as the walk goes on. With PathEntry 3
    // the legs 3-2, 2-1 and 1-0 are tested here, and the stretch from node 0 to the goal follows
    // after the loop.
    for (int32_t k = std::min<int32_t>(a.PathEntry, count - 1); k > 0; --k) {
        const TWalkPoint *u = node(k), *v = node(k - 1);
        if (u != nullptr && v != nullptr && (u->Floor == o.Floor || v->Floor == o.Floor) &&
            SegmentHitsRect16(Clamp16(u->X), Clamp16(u->Y), Clamp16(v->X), Clamp16(v->Y), l, t, r, b))
            return true;
    }
    const TWalkPoint *last = node(0);
    return last != nullptr && (last->Floor == o.Floor || a.PathGoal[2] == o.Floor) &&
           SegmentHitsRect16(Clamp16(last->X), Clamp16(last->Y), static_cast<int16_t>(a.PathGoal[0]),
                             static_cast<int16_t>(a.PathGoal[1]), l, t, r, b);
}

bool PlayerNearRoute(int32_t Ai, int32_t Distance) {
    for (int32_t o = 0; o < PlayersInGame(); ++o)
        if (o != Ai && PlayerOnRoute(o, Ai, Distance))
            return true;
    return false;
}

namespace {

// Target kinds whose Index is looked up in Traps; the kinds 60 to 62 tested in SwitchWouldHurt are
// looked up in Emitters, so the two sets must stay apart.
bool IsTrapTargetKind(uint16_t k) {
    return k == 11 || k == 333 || k == 550 || k == 551 || k == 730;
}

} // namespace

// Asks who stands in the switch's target areas right now; where players are heading is not
// considered. Player itself is passed over, so true means that somebody else would be hit.
bool SwitchWouldHurt(int32_t Switch, int32_t Player) {
    if (Switch < 0 || static_cast<uint32_t>(Switch) >= SwitchCount)
        return false;
    const TSwitch *s = &Switches[Switch];
    // 65535 stands for no master. Otherwise the master's targets replace the switch's own, and
    // only this one step up is followed.
    if (s->Master != 65535 && s->Master < SwitchCount)
        s = &Switches[s->Master];
    for (const TSwitchTarget &t : s->Targets) {
        for (int32_t i = 0; i < PlayersInGame(); ++i) {
            const TPlayerRec &o = PlayerRecords[i];
            if (i == Player || !PlayerPresent(o))
                continue;
            if (IsTrapTargetKind(t.Kind) && t.Index < TrapCount && t.Index < TrapCapacity &&
                Traps[t.Index].Floor == o.Floor && InTrapBox(Traps[t.Index], o.X, o.Y))
                return true;
            if ((t.Kind == 60 || t.Kind == 61 || t.Kind == 62) && t.Index < EmitterCount &&
                EmitterCovers(o.Floor, o.X, o.Y, static_cast<int16_t>(t.Index)))
                return true;
        }
    }
    return false;
}

namespace {

const TTrap *TrapAt(int32_t Trap) {
    return Trap >= 0 && Trap < TrapsInMap() ? &Traps[Trap] : nullptr;
}

bool OwnMagnetIn(const TTrap &t, int32_t Player) {
    for (int32_t k = 0; k < MagnetsInPlay(); ++k) {
        const TMagnet &m = Magnets[static_cast<size_t>(k)];
        if (m.Owner == Player && InTrapBox(t, m.X, m.Y))
            return true;
    }
    return false;
}

// A teleport of the player has its exit (or, with Entrances, either end) in the trap's box.
bool OwnTeleportIn(const TTrap &t, int32_t Player, bool Entrances) {
    for (int32_t k = 0; k < TeleportsInPlay(); ++k) {
        const TTeleport &e = Teleports[static_cast<size_t>(k)];
        if (e.Owner == Player &&
            (InTrapBox(t, e.ExitX, e.ExitY) || (Entrances && InTrapBox(t, e.EntranceX, e.EntranceY))))
            return true;
    }
    return false;
}

} // namespace

bool OwnObjectInTrap(int32_t Player, int32_t Trap) {
    const TTrap *t = TrapAt(Trap);
    return t != nullptr && (OwnMagnetIn(*t, Player) || OwnTeleportIn(*t, Player, true));
}

// A magnet of the player's in the same box makes this false, and an entrance alone is not enough,
// whereas OwnObjectInTrap is content with any of the three.
bool TeleportExitInTrap(int32_t Player, int32_t Trap) {
    const TTrap *t = TrapAt(Trap);
    return t != nullptr && !OwnMagnetIn(*t, Player) && OwnTeleportIn(*t, Player, false);
}

bool HasOwnSucker(int32_t Container, int32_t Player) {
    if (Container < 0 || Container >= ContainerCount)
        return false;
    const TContainer &c = Containers[Container];
    // Only the first owner is compared, so the player's sucker behind somebody else's does not
    // count.
    return c.SuckerOwnerCount > 0 && c.SuckerOwners[0] == Player;
}

bool AiDodgeBomb(int32_t Player) {
    const TPlayerRec *pp = GamePlayerAt(Player);
    // A player already dodging keeps its point; otherwise a call near the bomb would draw a new
    // angle and send it elsewhere.
    if (pp == nullptr || pp->AiState.AiGoal.Mode == AiModeDodge)
        return false;
    const TPlayerRec &p = *pp;
    const TBomb *bomb = nullptr;
    // Takes the first burning bomb in list order that is close enough, which need not be the
    // nearest.
    for (const TBomb &b : Bombs)
        if (b.Fuse == 0 && b.Floor == p.Floor && Within(b.X - p.X, b.Y - p.Y, 60)) {
            bomb = &b;
            break;
        }
    if (bomb == nullptr)
        return false;
    // The random start varies which way a player flees; a start of 100 tries 100, 145, 190 and so
    // on. Cutting the coordinates to whole units costs less than 1.5 units, so a point at 62 still
    // lies outside the 60 that set off the dodge.
    const int32_t start = Random(360);
    for (int32_t k = 0; k < 8; ++k) {
        const double a = (start + 45 * k) * Pi / 180.0;
        const int32_t x = static_cast<int32_t>(bomb->X + 62 * std::cos(a));
        const int32_t y = static_cast<int32_t>(bomb->Y + 62 * std::sin(a));
        // The point must be in a clear straight line and also be accepted by AiWalkTo; failing
        // either, the next angle is tried.
        if (!WalkLineBlocked(p.Floor, Clamp16(p.X), Clamp16(p.Y), p.Floor, Clamp16(x), Clamp16(y)) &&
            AiWalkTo(Player, p.Floor, x, y))
            return true;
    }
    return false;
}
