/*
 * Moves snakes over floor 0 by sliding the head along circular arcs that join points of a walk
 * path, and records its trail in a ring of segments that forms the body. SnakeThink decides how
 * many steps a snake takes per call; SnakeStep advances the head and, once an arc is used up, has
 * PlanSnakeArc lay the next one. PlanSnakeArc takes its end point from SnakeNextWaypoint and picks
 * a new destination when the path is finished. AlertSnakes swaps that destination for a player's
 * position, and the bite follows when that path runs out. The state shared between these steps
 * lives in TSnakeBody.
 */
#include "creatures/snakes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/geometry.h"
#include "core/players.h"
#include "core/random.h"
#include "creatures/beasts.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "world/floors.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Degree = Pi / 180.0;
// HuntSteps is the most steps one SnakeThink call makes in a chase, TreadReach a distance per
// axis, and GroundClimb the largest ground change from one segment to the next.
constexpr int32_t HuntSteps = 21, BurstLength = 100, TreadReach = 4, GroundClimb = 4;
constexpr uint8_t HeroSkeleton = 3;
constexpr uint32_t ForestWorld = 2;

// The remainder takes the sign of v in C++, so n is added once more: Mod(-90, 360) gives 270. n
// must be positive.
int32_t Mod(int32_t v, int32_t n) {
    return ((v % n) + n) % n;
}

// Truncates toward zero and lies in -180..180, so callers wrap it with Mod.
int32_t WholeDegrees(double dy, double dx) {
    return static_cast<int32_t>(std::atan2(dy, dx) / Degree);
}

// Four zeros together stand for no destination; one nonzero value is enough to count as having
// one.
bool HasDestination(const TSnakeBody &s) {
    return s.PathStartX != 0 || s.PathStartY != 0 || s.GoalX != 0 || s.GoalY != 0;
}

void ForgetDestination(TSnakeBody &s) {
    s.PathStartX = s.PathStartY = s.GoalX = s.GoalY = 0;
}

// Clamps instead of wrapping, so a coordinate beyond 16 bits ends at the limit and not on the
// other side of the map.
int16_t Short(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// The first point where a leg of the path from (x0, y0) to (x1, y1) over nodes crosses the circle.
bool FirstCrossing(const std::vector<uint16_t> &nodes, int16_t count, int32_t x0, int32_t y0, int32_t x1,
                   int32_t y1, int32_t cx, int32_t cy, int32_t radius, int32_t &leg, TPoint &at) {
    // A path with count nodes has count + 1 legs, because start and goal are not nodes themselves;
    // hence the inclusive bound.
    for (int16_t i = 0; i <= count; ++i) {
        int16_t fx = 0, fy = 0, ff = 0, tx = 0, ty = 0, tf = 0;
        if (!GetPathLeg(i, nodes, count, Short(x0), Short(y0), 0, Short(x1), Short(y1), 0, fx, fy, ff, tx, ty,
                        tf))
            return false;
        std::vector<TPoint> points;
        int16_t hits = 0;
        SegmentCircleHits(fx, fy, tx, ty, cx, cy, radius, points, hits);
        if (!points.empty()) {
            leg = i;
            at = points.front();
            return true;
        }
    }
    return false;
}

// Whether the hunted player is a valid, reachable kind of target at all.
bool CanBeAlarmedBy(const TPlayerRec &p) {
    return !(p.HeroClass == HeroSkeleton && p.RunningOn) && p.TurboTime <= 0 && !p.Teleporting && !p.IsOut;
}

} // namespace

void SetSnakeBodyFrame(TSnakeBody &Body, uint8_t Frame) {
    Body.BodyFrame = Frame;
    const TFrameRec *f = GetFrame(SetBeasts, Frame);
    const int32_t height = f != nullptr ? f->Bottom - f->Top : 0;
    Body.HalfWidth = height > 100 ? 3 : 2;
    // Reach sets the length of the arcs, whose ends lie 2 * Reach from the head. A picture 120
    // high gives 13, one of 180 gives 16; a missing frame counts as height 0 and gives 10.
    Body.Reach = height < 101 ? 10 : height <= 150 ? 13 : height <= 200 ? 16 : 13;
}

void MakeSnakeBody(TBeastRec &Beast) {
    auto body = std::make_unique<TSnakeBody>();
    const int32_t r = Random(5);
    // Two draws in five pick from frames 80 to 83, two from 84 to 88 and one from 89 to 92.
    SetSnakeBodyFrame(*body, static_cast<uint8_t>(r < 2   ? 80 + Random(4)
                                                  : r < 4 ? 84 + Random(5)
                                                          : 89 + Random(4)));
    body->HeadX = Beast.X;
    body->HeadY = Beast.Y;
    body->SpawnGround = GetFloorHeight(0, Beast.X, Beast.Y);
    body->Segments.assign(static_cast<size_t>(body->LastSegment + 1),
                          TSnakeSegment{Beast.X, Beast.Y, Beast.X, Beast.Y, body->SpawnGround});
    body->Step = 160;
    // The heading the first arc starts from: the way the snake was born facing.
    body->EndAngle = Mod(Beast.Direction * 45 + 90, 360);
    Beast.Snake = std::move(body);
}

// Takes the shorter way round, so the result lies in 0..180: for 350 and 10 the difference is 340
// and the result 20.
int32_t AngleDistance(int32_t A, int32_t B) {
    const int32_t d = std::abs(Mod(A, 360) - Mod(B, 360));
    return std::min(d, 360 - d);
}

bool SnakePickDestination(TSnakeBody &Snake) {
    SetErrSite(5290);
    const uint32_t points = WalkPointsInMap();
    if (points == 0)
        return false;
    for (int tries = 0; tries < 10; ++tries) {
        const TWalkPoint &w = WalkPoints[Random(static_cast<int32_t>(points))];
        if (FindWalkPath(Snake.HeadX, Snake.HeadY, 0, w.X, w.Y, w.Floor, Snake.Path, Snake.PathCount,
                         Snake.PathLength)) {
            // Start and goal are written only after a path was found, so ten failed tries leave
            // the old ones standing.
            Snake.PathStartX = Snake.HeadX;
            Snake.PathStartY = Snake.HeadY;
            Snake.GoalX = w.X;
            Snake.GoalY = w.Y;
            return true;
        }
    }
    return false;
}

bool SnakeNextWaypoint(TSnakeBody &Snake, int32_t &X, int32_t &Y) {
    SetErrSite(5291);
    int32_t leg = 0;
    TPoint at;
    // The circle lies around the head, so the waypoint is where the remaining path leaves it. No
    // crossing means the rest of the path stays within 2 * Reach, which PlanSnakeArc takes as
    // arrival.
    if (!FirstCrossing(Snake.Path, Snake.PathCount, Snake.PathStartX, Snake.PathStartY, Snake.GoalX,
                       Snake.GoalY, Snake.HeadX, Snake.HeadY, 2 * Snake.Reach, leg, at))
        return false;
    X = at.x;
    Y = at.y;
    // Nodes are stored last first, so lowering the count drops the ones already passed: with 5
    // nodes and a crossing on leg 2, nodes 0 to 2 remain. The start must move to the crossing
    // along with it.
    Snake.PathCount = static_cast<int16_t>(std::max(Snake.PathCount - leg, 0));
    Snake.PathStartX = at.x;
    Snake.PathStartY = at.y;
    return true;
}

// Searches into local variables, so the snake's current path survives a refusal. A path that never
// leaves the 2 * Reach circle also gives false; a chase along it would bite at the first plan.
bool SnakeCanReach(const TSnakeBody &Snake, int32_t Player) {
    SetErrSite(5292);
    if (!PlayerIndexInGame(Player))
        return false;
    const TPlayerRec &p = PlayerRecords[Player];
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    float length = 0;
    if (!FindWalkPath(Snake.HeadX, Snake.HeadY, 0, p.X, p.Y, 0, nodes, count, length))
        return false;
    int32_t leg = 0;
    TPoint at;
    return FirstCrossing(nodes, count, Snake.HeadX, Snake.HeadY, p.X, p.Y, Snake.HeadX, Snake.HeadY,
                         2 * Snake.Reach, leg, at);
}

bool PlanSnakeArc(TBeastRec &Beast) {
    SetErrSite(5293);
    if (!Beast.Snake)
        return false;
    TSnakeBody &s = *Beast.Snake;
    if (!HasDestination(s) && !SnakePickDestination(s))
        return false;
    int32_t wx = 0, wy = 0;
    if (!SnakeNextWaypoint(s, wx, wy)) {
        if (s.Chasing) { // the hunt is over: the bite
            if (PlayerIndexInGame(s.ChaseTarget))
                BeastBite(s.ChaseTarget, BeastSnake);
            // Burst was not counted down during the chase, so the snake now goes on at burst
            // speed.
            s.Chasing = 0;
        }
        if (!SnakePickDestination(s)) {
            // With the destination cleared, the next call picks a new one instead of searching the
            // finished path again.
            ForgetDestination(s);
            return false;
        }
        if (!SnakeNextWaypoint(s, wx, wy))
            return false;
    }
    const double ax = s.HeadX, ay = s.HeadY;
    s.ArcFromX = Short(s.HeadX);
    s.ArcFromY = Short(s.HeadY);
    s.ArcToX = Short(wx);
    s.ArcToY = Short(wy);
    const double mx = (ax + wx) / 2.0, my = (ay + wy) / 2.0;
    // Both centres lie on the perpendicular bisector of the line from head to waypoint, one on
    // each side, so one radius fits both ends.
    const double c1x = mx - (my - ay) * s.Bulge, c1y = my + (mx - ax) * s.Bulge;
    const double c2x = mx + (my - ay) * s.Bulge, c2y = my - (mx - ax) * s.Bulge;
    const int32_t a1 = Mod(WholeDegrees(c1y - ay, c1x - ax) + 90, 360);
    const int32_t a2 = Mod(WholeDegrees(c2y - ay, c2x - ax) - 90, 360);
    // Must be read before Side and EndAngle are overwritten. Like a1 and a2 this is the direction
    // of travel turned by 180 degrees, so the three compare directly. After a Side 1 arc ending at
    // 135 it is 225; if a1 is 135 and a2 is 225, the second centre wins and the snake goes on
    // without a kink.
    const int32_t arriving = Mod(s.EndAngle + (s.Side ? 90 : -90), 360);
    double cx = c2x, cy = c2y;
    s.Side = 0;
    if (AngleDistance(arriving, a1) < AngleDistance(arriving, a2)) {
        cx = c1x;
        cy = c1y;
        s.Side = 1;
    }
    s.CentreX = static_cast<float>(cx);
    s.CentreY = static_cast<float>(cy);
    s.Radius = static_cast<float>(std::hypot(ax - cx, ay - cy));
    s.StartAngle = Mod(WholeDegrees(cy - ay, cx - ax), 360);
    s.EndAngle = Mod(WholeDegrees(cy - wy, cx - wx), 360);
    // Side 1 sweeps upward and Side 0 downward. Shifting the start by a full turn keeps that
    // sense: from 350 to 40 on Side 1 becomes -10 to 40, a sweep of 50 degrees.
    if (s.Side == 1 && s.StartAngle > s.EndAngle)
        s.StartAngle -= 360;
    else if (s.Side == 0 && s.StartAngle < s.EndAngle)
        s.StartAngle += 360;
    return true;
}

void SnakeStep(TBeastRec &Beast) {
    if (!Beast.Snake)
        return;
    TSnakeBody &s = *Beast.Snake;
    s.Step = static_cast<int16_t>(s.Step + 1);
    if (s.Step >= s.ArcSteps) {
        if (!PlanSnakeArc(Beast)) {
            // Holds the counter at the end of the arc, so the next step tries to plan again.
            s.Step = s.ArcSteps;
            return;
        }
        s.Step = 0;
    }
    const double a =
        (s.StartAngle + static_cast<double>(s.EndAngle - s.StartAngle) * s.Step / s.ArcSteps) * Degree;
    // The angles point from the head to the centre, hence the minus signs.
    const double ox = -std::cos(a) * s.Radius, oy = -std::sin(a) * s.Radius;
    s.HeadX = static_cast<int32_t>(s.CentreX + ox);
    s.HeadY = static_cast<int32_t>(s.CentreY + oy);
    const int32_t ring = static_cast<int32_t>(s.Segments.size());
    if (s.SegmentSteps <= 0 || s.Step % s.SegmentSteps != 0 || ring == 0)
        return;
    const int32_t previous = std::clamp(s.Head, 0, ring - 1);
    // Advances round the ring, so the new segment overwrites the oldest.
    s.Head = s.Head >= s.LastSegment || s.Head + 1 >= ring ? 0 : s.Head + 1;
    const double d = std::max(std::hypot(ox, oy), 1.0);
    const double ux = ox / d, uy = oy / d;
    const double outer = s.HalfWidth + d, inner = d - s.HalfWidth;
    // Swapping the radii with the side keeps A on the same flank of the body when the curve
    // changes direction.
    const double ra = s.Side ? outer : inner, rb = s.Side ? inner : outer;
    TSnakeSegment &seg = s.Segments[static_cast<size_t>(s.Head)];
    seg.AX = static_cast<int32_t>(s.CentreX + ux * ra);
    seg.AY = static_cast<int32_t>(s.CentreY + uy * ra);
    seg.BX = static_cast<int32_t>(s.CentreX + ux * rb);
    seg.BY = static_cast<int32_t>(s.CentreY + uy * rb);
    const int32_t before = s.Segments[static_cast<size_t>(previous)].Ground;
    seg.Ground =
        std::clamp<int32_t>(GetFloorHeight(0, s.HeadX, s.HeadY), before - GroundClimb, before + GroundClimb);
}

void SnakeThink(int32_t Index) {
    SetErrSite(5294);
    if (Index < 0 || static_cast<size_t>(Index) >= Beasts.size())
        return;
    TBeastRec &b = Beasts[static_cast<size_t>(Index)];
    if (!b.Snake)
        return;
    TSnakeBody &s = *b.Snake;
    if (s.Chasing) {
        for (int32_t k = 0; k < HuntSteps && s.Chasing; ++k)
            SnakeStep(b);
    } else if (s.Burst > 0) {
        // The burst fades out: at 100 it makes 15 steps, below 7 just one.
        for (int32_t k = s.Burst / 7 + 1; k > 0; --k)
            SnakeStep(b);
        s.Burst = static_cast<int16_t>(s.Burst - 1);
    } else {
        SnakeStep(b);
    }
}

void AlertSnakes(int32_t Player, int32_t X, int32_t Y) {
    SetErrSite(5295);
    if (WorldNumber != ForestWorld || !PlayerIndexInGame(Player) || !CanBeAlarmedBy(PlayerRecords[Player]))
        return;
    TBeastRec *trodden = nullptr;
    for (TBeastRec &b : Beasts) {
        if (b.Kind != BeastSnake || !b.Snake || b.Snake->Chasing || b.Snake->Burst > 0)
            continue;
        for (const TSnakeSegment &seg : b.Snake->Segments)
            if (std::abs(seg.AX - X) <= TreadReach && std::abs(seg.AY - Y) <= TreadReach) {
                // Leaves only the segment loop, so with several snakes underfoot the last in the
                // list is taken.
                trodden = &b;
                break;
            }
    }
    if (trodden == nullptr)
        return;
    TSnakeBody &s = *trodden->Snake;
    const TPlayerRec &p = PlayerRecords[Player];
    if (!SnakeCanReach(s, Player) ||
        !FindWalkPath(s.HeadX, s.HeadY, 0, p.X, p.Y, 0, s.Path, s.PathCount, s.PathLength))
        return;
    s.PathStartX = s.HeadX;
    s.PathStartY = s.HeadY;
    s.GoalX = p.X;
    s.GoalY = p.Y;
    // Makes the next SnakeStep drop the current arc and plan along the new path.
    s.Step = s.ArcSteps;
    s.Chasing = 1;
    s.ChaseTarget = static_cast<int16_t>(Player);
    s.Burst = BurstLength;
    PlayBeastSound(0, s.HeadX, s.HeadY, BeastSoundSnake);
}
