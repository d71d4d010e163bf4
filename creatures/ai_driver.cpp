/*
 * Turns the goal in each computer player's record into a route of walk points and follows it one
 * waypoint at a time. UpdateAiPlayers ages the clocks, turns players toward their waypoints and
 * lets AiDecide choose; AiThink follows the paths, ends goals that have lost their point and runs
 * the fighting and item steps. AiPlanRoute picks the planner for the goal's mode, and planners lay
 * routes through AiWalkTo or give up through AiStop. Setting MoveBlocked makes the next
 * AiPlanRoute plan afresh even when asked to keep the route. One saved goal lets a dodge or fight
 * return to what it interrupted.
 */
#include "creatures/ai_driver.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/fights.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/sysinfo.h"
#include "core/use_targets.h"
#include "core/walk_tests.h"
#include "creatures/ai_combat.h"
#include "creatures/ai_decisions.h"
#include "creatures/ai_items.h"
#include "creatures/ai_queries.h"
#include "creatures/ai_reactions.h"
#include "creatures/cast_beasts.h"
#include "creatures/nearest_containers.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "data/map_data.h"
#include "world/map_objects.h"
#include "world/pickups.h"
#include "world/world_tables.h"

// One cooldown shared by all computer players; UpdateAiPlayers counts it down by FrameTicks and
// stops it at 0.
int16_t AiTauntCooldown = 0;
TAiPassTiming AiDecideTiming;
TAiPassTiming AiThinkTiming;

namespace {

constexpr double Pi = 3.14159265358979323846;
// Counted in calls of AiUnstick, which AiThink makes once per player and pass.
constexpr int16_t StuckCheckSteps = 50;
constexpr int16_t ChaseReplanCalls = 50;

void StartPass() {
    if (SysInfo != nullptr)
        SysInfo->StartMeasure();
}

// Closes the measurement StartPass opened, so the two must stay paired around a pass. Without
// SysInfo the pass still counts, with 0 seconds.
void Measure(TAiPassTiming &t) {
    const double seconds = SysInfo != nullptr ? SysInfo->StopMeasure() : 0.0;
    t.Total += seconds;
    ++t.Count;
    t.Max = std::max(t.Max, seconds);
}

// The walk point at a route position, or nullptr for a position or id the graph does not have.
const TWalkPoint *RouteNode(const TPlayerRec &p, int32_t index) {
    // Both limits are needed: AiStop sets PathCount to 0 but leaves the old ids in WalkPath, so
    // the vector's size alone would let a dropped route be read. An index of -1, meaning no route,
    // is refused here too.
    if (index < 0 || index >= p.AiState.PathCount || static_cast<size_t>(index) >= p.WalkPath.size())
        return nullptr;
    const uint16_t id = p.WalkPath[static_cast<size_t>(index)];
    if (id >= WalkPointCount || id >= WalkPointTableSize)
        return nullptr;
    return &WalkPoints[id];
}

void SetWaypoint(TPlayerRec &p, int32_t x, int32_t y, int32_t floor) {
    p.Waypoint[0] = x;
    p.Waypoint[1] = y;
    p.AiState.WaypointFloor = static_cast<uint8_t>(floor);
}

// The goal is stored unsigned. AskUse and SetDodgeGoal cast it back to int16_t, so a coordinate of
// -1, kept as 65535, reads as -1 again there.
void SetPathGoal(TPlayerRec &p, int32_t x, int32_t y, int32_t floor) {
    p.PathGoal[0] = static_cast<uint16_t>(x);
    p.PathGoal[1] = static_cast<uint16_t>(y);
    p.PathGoal[2] = static_cast<uint16_t>(floor);
}

// Call it after the walk has been planned: it copies PathGoal as the place of the use, and an
// AiStop made later would clear WalkingToUse and lose the request.
void AskUse(TPlayerRec &p, int32_t target, uint16_t kind) {
    p.PendingUseIndex = static_cast<uint16_t>(target);
    p.WalkingToUse = 1;
    p.PendingUseKind = kind;
    p.WalkToUseEnd[0] = static_cast<int16_t>(p.PathGoal[0]);
    p.WalkToUseEnd[1] = static_cast<int16_t>(p.PathGoal[1]);
    p.ActiveUseKind = kind;
}

// Bitten: a step of 10 units toward the nearest beast another Beast Master cast, or a random way.
void StepTowardBeast(int32_t player, TPlayerRec &p) {
    const TCastBeast *nearest = nullptr;
    int64_t best = 0;
    for (int32_t j = 0; j < PlayersInGame(); ++j) {
        if (j == player)
            continue;
        for (const TCastBeast *b = PlayerRecords[j].CastBeasts; b != nullptr; b = b->Next) {
            // Squared distances are enough to find the nearest beast and need no root; 64 bits
            // keep the squares from overflowing. On a tie the beast found first stays.
            const int64_t dx = b->X - p.X, dy = b->Y - p.Y;
            const int64_t d = dx * dx + dy * dy;
            if (nearest == nullptr || d < best) {
                nearest = b;
                best = d;
            }
        }
    }
    double angle = 0;
    // A beast on the player's very spot gives no direction, so that case takes the random angle as
    // well.
    if (nearest != nullptr && best > 0)
        angle = std::atan2(static_cast<double>(nearest->Y - p.Y), static_cast<double>(nearest->X - p.X));
    else
        angle = Random(360) * Pi / 180.0;
    const int32_t x = static_cast<int32_t>(p.X + 10.0 * std::cos(angle));
    const int32_t y = static_cast<int32_t>(p.Y + 10.0 * std::sin(angle));
    SetWaypoint(p, x, y, p.Floor);
    p.Moving = 1;
    p.AiState.MoveBlocked = 0;
    p.AiState.BlockedByPlayer = 0;
    SetPathGoal(p, x, y, p.Floor);
    // Marks a straight step without a route. On arrival AiFollowPath finds no further entry and
    // sets MoveBlocked, which lets the next planning choose a new step.
    p.PathEntry = -1;
    p.FacingAngle = AiWaypointAngle(player, x, y);
}

// A container goal: the container's approach (the best one when Sub is negative) and the use asked for there.
void PlanContainer(int32_t player, TPlayerRec &p, bool keep) {
    TAiGoal &g = p.AiState.AiGoal;
    const int32_t c = g.Target;
    // While the container is in use neither the walk nor the request is renewed, even if the
    // caller wants a new route.
    if (!keep && !p.UsingContainer) {
        if (c >= 0 && c < ContainerCount) {
            const TContainer &box = Containers[c];
            if (g.Sub < 0) {
                int32_t slot = -1;
                // The search fills in slot, so the approach point may be read only after it
                // succeeds.
                if (FindContainerApproach(static_cast<uint16_t>(player), c, slot)) {
                    const TMapPoint16 &a = box.ApproachPoints[slot];
                    AiWalkTo(player, box.Floor, a.X, a.Y);
                } else {
                    AiStop(player);
                }
            } else if (g.Sub < ApproachPointsOf(box)) {
                const TMapPoint16 &a = box.ApproachPoints[g.Sub];
                AiWalkTo(player, box.Floor, a.X, a.Y);
            } else {
                AiStop(player);
            }
        } else {
            AiStop(player);
        }
        p.AiState.AiUseCounter = static_cast<int16_t>(40 + Random(30));
        AskUse(p, c, UseKindContainer);
    }
}

// A safety or trap switch goal: the switch's walk point and the use asked for there.
void PlanSwitch(int32_t player, TPlayerRec &p, bool keep) {
    const int32_t s = p.AiState.AiGoal.Target;
    if (keep)
        return;
    if (s >= 0 && static_cast<uint32_t>(s) < SwitchCount) {
        const TSwitch &sw = Switches[s];
        AiWalkTo(player, sw.Floor, sw.ApproachPoint.X, sw.ApproachPoint.Y);
    } else {
        AiStop(player);
    }
    AskUse(p, s, UseKindSwitch);
}

} // namespace

// Returns null for a human player as well as for a bad index, so the functions that start with it
// do nothing for humans.
TPlayerRec *AiPlayer(int32_t Player) {
    TPlayerRec *p = PlayerRecordAt(Player);
    return p != nullptr && p->IsComputer ? p : nullptr;
}

// The two classes keep their hiding in different flags: SpecialActive for the Magician,
// SpecialPowerOn for the Fog Woman. PlanChase gives up a carrier for which this is true.
bool AiHidden(const TPlayerRec &p) {
    return (p.HeroClass == AiHeroMagician && p.SpecialActive) ||
           (p.HeroClass == AiHeroFogWoman && p.SpecialPowerOn);
}

// There is a single saved goal, not a stack: a second push before a pop overwrites the first.
void PushAiGoal(int32_t Player) {
    if (TPlayerRec *p = PlayerRecordAt(Player))
        p->AiState.AiSavedGoal = p->AiState.AiGoal;
}

void PopAiGoal(int32_t Player) {
    if (TPlayerRec *p = PlayerRecordAt(Player)) {
        p->AiState.AiGoal = p->AiState.AiSavedGoal;
        // Empties the saved slot, so a second pop in a row yields an idle goal instead of
        // repeating the restored one.
        p->AiState.AiSavedGoal.Mode = AiModeIdle;
    }
}

// Saves the current goal before replacing it. Pass Plan as false when the route is already laid,
// as after a bomb dodge; otherwise the new goal is planned at once.
void SetAiGoal(int32_t Player, const TAiGoal &Goal, bool Plan) {
    TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return;
    PushAiGoal(Player);
    p->AiState.AiGoal = Goal;
    if (Plan)
        AiPlanRoute(Player, false);
}

// The direction from the player to the point in degrees, counted from the positive X axis. A point
// straight toward smaller Y gives -90 from atan2, which becomes 270; the player's own position
// gives 0.
float AiWaypointAngle(int32_t Player, int32_t X, int32_t Y) {
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return 0;
    double a = std::atan2(static_cast<double>(Y - p->Y), static_cast<double>(X - p->X)) * 180.0 / Pi;
    if (a < 0)
        a += 360.0;
    if (a >= 360.0)
        a -= 360.0;
    return static_cast<float>(a);
}

// Stops the player where it stands: the waypoint becomes its own position and the route is empty.
// MoveBlocked stays set, so the next AiPlanRoute plans again even with KeepRoute. The goal itself
// is not touched, so callers that give it up set its mode themselves.
void AiStop(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    p.AiState.MoveBlocked = 1;
    p.AiState.PathCount = 0;
    p.PathEntry = 0;
    SetWaypoint(p, p.X, p.Y, p.Floor);
    p.Moving = 0;
    p.WalkingToUse = 0;
}

// Finds a route and makes its first node the waypoint. On failure the computer player is stopped
// and PathLength keeps its former value, so test the result before relying on the length.
bool AiWalkTo(int32_t Player, int32_t Floor, int32_t X, int32_t Y) {
    TPlayerRec *pp = PlayerRecordAt(Player);
    if (pp == nullptr)
        return false;
    TPlayerRec &p = *pp;
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    float length = 0;
    // The path search takes the floor as one byte; without this check floor 256 would be searched
    // as floor 0.
    if (Floor < 0 || Floor > 255 ||
        !FindWalkPath(p.X, p.Y, p.Floor, X, Y, static_cast<uint8_t>(Floor), nodes, count, length)) {
        AiStop(Player);
        return false;
    }
    p.PathLength = length;
    // Must come before the move below, which leaves nodes without its contents. The clamp keeps
    // PathCount within the ids really delivered.
    p.AiState.PathCount =
        static_cast<uint16_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(nodes.size())));
    p.WalkPath = std::move(nodes);
    p.AiState.MoveBlocked = 0;
    p.AiState.BlockedByPlayer = 0;
    SetPathGoal(p, X, Y, Floor);
    // Routes are walked from the last entry down to 0: three nodes start at entry 2, then 1, then
    // 0. An empty route gives -1, RouteNode returns null and the waypoint is the destination
    // itself.
    p.PathEntry = static_cast<int16_t>(p.AiState.PathCount - 1);
    if (const TWalkPoint *w = RouteNode(p, p.PathEntry))
        SetWaypoint(p, w->X, w->Y, w->Floor);
    else
        SetWaypoint(p, X, Y, Floor);
    p.FacingAngle = AiWaypointAngle(Player, p.Waypoint[0], p.Waypoint[1]);
    return true;
}

void ResetAiTimers(int32_t Player) {
    TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return;
    TAiState &ai = p->AiState;
    ai.ManaTimer = ai.HideTimer = ai.PickupTimer = ai.RecoverTimer = ai.ExitTimer = 0;
    ai.KeyDoorTimer = ai.SearchTimer = ai.SafetySwitchTimer = ai.TrapSwitchTimer = ai.CarrierTimer = 0;
    ai.SuckerTimer = 0;
    ai.TrickTimer = 0;
}

namespace {
// Dodges a bomb: the goal is the place the bomb check left as the path's goal.
void SetDodgeGoal(int32_t player, const TPlayerRec &p) {
    TAiGoal dodge;
    dodge.Mode = AiModeDodge;
    dodge.X = static_cast<int16_t>(p.PathGoal[0]);
    dodge.Y = static_cast<int16_t>(p.PathGoal[1]);
    dodge.Floor = static_cast<int16_t>(p.PathGoal[2]);
    SetAiGoal(player, dodge, false);
}

// The routes of AiPlanRoute, one for each kind of goal. With `keep` the route walked so far stays, unless
// the goal's own count says it is time for a new one.

// Idle: a walk to a random walk point (nowhere in a level without walk points).
void PlanWander(int32_t player, TPlayerRec &p, bool keep) {
    p.WalkingToUse = 0;
    if (keep)
        return;
    if (WalkPointCount == 0) {
        AiStop(player);
        return;
    }
    const int32_t n = WalkPointsInMap();
    const TWalkPoint &w = WalkPoints[Random(n)];
    AiWalkTo(player, w.Floor, w.X, w.Y);
}

// A refill: at the mana point, a dodge from a bomb that burns the player, or waiting there until the mana
// is full; on the way, the walk to the point, given up for a long walk with mana to spare.
void PlanManaRefill(int32_t player, TPlayerRec &p, bool keep) {
    TAiState &ai = p.AiState;
    TAiGoal &g = ai.AiGoal;
    p.WalkingToUse = 0;
    // The checks at the point come before the test of keep, so the bomb and the mana are looked at
    // on each planning while the player stands there.
    const bool atPoint = FindPointOfInterest(static_cast<uint16_t>(player));
    if (atPoint && ai.HurtByWorld && AiDodgeBomb(player)) {
        SetDodgeGoal(player, p);
    } else if (atPoint && NearPointOfInterest(static_cast<uint16_t>(player))) {
        // Mana of 99 already counts as full.
        if (p.Mana >= 99) {
            SetAiGoal(player, TAiGoal{}, false);
            ai.RecoverTimer = 0;
        }
    } else if (keep) {
        return;
    } else if (g.Target >= 0 && g.Target < PointOfInterestCount &&
               static_cast<size_t>(g.Target) < PointsOfInterest.size()) {
        const TPointOfInterest &m = PointsOfInterest[static_cast<size_t>(g.Target)];
        // A path of 350 with 85 mana is given up, one of 200 is not. Only the mode changes: the
        // route just laid is still walked, now as an idle walk, until something replaces it.
        if (AiWalkTo(player, m.Floor, m.X, m.Y) && p.PathLength > 300 && p.Mana > 80)
            g.Mode = AiModeIdle;
    } else {
        AiStop(player);
        g.Mode = AiModeIdle;
    }
}

// Fighting back: the walk to the attacker while it is present; a walk longer than 60 units goes back to
// the refill the fight interrupted, if any. An attacker gone ends the fight.
void PlanFightBack(int32_t player, TPlayerRec &p, bool keep) {
    TAiState &ai = p.AiState;
    p.WalkingToUse = 0;
    if (keep)
        return;
    const TPlayerRec *t = GamePlayerAt(ai.AiGoal.Target);
    if (t == nullptr || !PlayerPresent(*t)) {
        SetAiGoal(player, TAiGoal{}, false);
        ai.ManaTimer = 0;
        return;
    }
    // The walk is laid first because its length decides the next test. If the refill is taken
    // back, the second planning replaces this route; it runs the refill planner, so the call does
    // not repeat itself.
    AiWalkTo(player, t->Floor, t->X, t->Y);
    if (p.PathLength > 60 && ai.AiSavedGoal.Mode == AiModeRefillMana) {
        PopAiGoal(player);
        AiPlanRoute(player, false);
    }
}

// A pick-up: the walk to the bag or boost; in the rocks, to a bag or one of the points 2 units around it.
void PlanPickUp(int32_t player, TPlayerRec &p, bool keep) {
    const TAiGoal &g = p.AiState.AiGoal;
    p.WalkingToUse = 0;
    if (keep)
        return;
    // Target 0 stands for a bag, as in AiCheckGoal. The exact spot is tried first, then its
    // neighbours in table order; the first one reached by a route ends the search, and if all nine
    // fail the player stays stopped.
    if (WorldNumber == 3 && g.Target == 0) {
        static const int8_t around[9][2] = {{0, 0}, {2, 0},  {-2, 0}, {0, 2},  {0, -2},
                                            {2, 2}, {2, -2}, {-2, 2}, {-2, -2}};
        for (const auto &d : around)
            if (AiWalkTo(player, g.Floor, g.X + d[0], g.Y + d[1]))
                break;
    } else {
        AiWalkTo(player, g.Floor, g.X, g.Y);
    }
}

// Unlocking: the walk to the chosen side of the door.
void PlanDoorSide(int32_t player, TPlayerRec &p, bool keep) {
    TAiGoal &g = p.AiState.AiGoal;
    p.WalkingToUse = 0;
    if (keep)
        return;
    if (g.Target >= 0 && g.Target < DoorCount && (g.Sub == 0 || g.Sub == 1)) {
        const TDoor &d = Doors[g.Target];
        const TMapPoint16 &a = g.Sub == 0 ? d.SideA : d.SideB;
        AiWalkTo(player, d.Floor, a.X, a.Y);
    } else {
        AiStop(player);
        g.Mode = AiModeIdle;
    }
}

// Leaving the level: the walk to the exit gate.
void PlanExit(int32_t player, TPlayerRec &p, bool keep) {
    p.WalkingToUse = 0;
    if (!keep)
        AiWalkTo(player, ExitGate.Floor, ExitGate.TargetX, ExitGate.TargetY);
}

// A chase: a new walk to the carrier every ChaseReplanCalls plannings (it moves), with a turbo when it is
// far; a carrier gone or hidden ends the chase for a while.
void PlanChase(int32_t player, TPlayerRec &p, bool keep) {
    TAiState &ai = p.AiState;
    TAiGoal &g = ai.AiGoal;
    p.WalkingToUse = 0;
    // Counts down even when the route is kept. From 50, the fiftieth call reaches 0 and forces a
    // new walk; a blocked route brings one sooner without resetting the count.
    ai.ChaseCounter = static_cast<int16_t>(ai.ChaseCounter - 1);
    if (ai.ChaseCounter <= 0) {
        ai.ChaseCounter = ChaseReplanCalls;
        keep = false;
    }
    if (keep)
        return;
    const TPlayerRec *t = GamePlayerAt(g.Target);
    if (t == nullptr || AiHidden(*t)) {
        AiStop(player);
        g.Mode = AiModeIdle;
        ai.CarrierTimer = 200;
    } else if (AiWalkTo(player, t->Floor, t->X, t->Y) && p.HeroClass != AiHeroSkeletonWarrior &&
               p.PathLength > 100) {
        AiUseTurbo(player);
    }
}

// An evasion: straight to the evasion point, with no route and no use.
void PlanEvasion(TPlayerRec &p, bool keep) {
    if (keep)
        return;
    p.WalkingToUse = 0;
    p.UsingContainer = 0;
    // The goal's floor is not used: the evasion stays on the floor where the player stands.
    SetWaypoint(p, p.AiState.AiGoal.X, p.AiState.AiGoal.Y, p.Floor);
    p.AiState.PathCount = 0;
    p.PathEntry = -1;
}

// Bitten: every 50 plannings a new step toward the nearest cast beast, for Target periods.
void PlanBitten(int32_t player, TPlayerRec &p, bool keep) {
    // In this mode Sub counts plannings and Target counts the steps left; Target is no player
    // here. A Target of 3 gives steps at 2, 1 and 0, and the next renewal makes it -1 and ends the
    // goal. A step that arrives early sets MoveBlocked, which starts the next one before Sub has
    // run out.
    TAiGoal &g = p.AiState.AiGoal;
    g.Sub = static_cast<int16_t>(g.Sub - 1);
    if (g.Sub < 1)
        keep = false;
    if (keep)
        return;
    g.Sub = 50;
    g.Target = static_cast<int16_t>(g.Target - 1);
    if (g.Target < 0) {
        AiStop(player);
        g.Mode = AiModeIdle;
    } else {
        StepTowardBeast(player, p);
    }
}

} // namespace

// Does nothing for a human or during an attack. KeepRoute is a wish: the planners hear it only
// while the route is not blocked, and some still override it by their own counters.
void AiPlanRoute(int32_t Player, bool KeepRoute) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr || pp->Attacking)
        return;
    TPlayerRec &p = *pp;
    const TAiGoal &g = p.AiState.AiGoal;
    const bool keep = KeepRoute && !p.AiState.MoveBlocked;
    switch (g.Mode) {
    case AiModeIdle:
        PlanWander(Player, p, keep);
        break;
    case AiModeRefillMana:
        PlanManaRefill(Player, p, keep);
        break;
    case AiModeFightBack:
        PlanFightBack(Player, p, keep);
        break;
    case AiModePickUp:
        PlanPickUp(Player, p, keep);
        break;
    case AiModeContainer:
        PlanContainer(Player, p, keep);
        break;
    case AiModeUnlockDoor:
        PlanDoorSide(Player, p, keep);
        break;
    case AiModeExit:
        PlanExit(Player, p, keep);
        break;
    case AiModeChaseCarrier:
        PlanChase(Player, p, keep);
        break;
    case AiModeSafetySwitch:
    case AiModeTrapSwitch:
        PlanSwitch(Player, p, keep);
        break;
    case AiModeEvade:
        PlanEvasion(p, keep);
        break;
    case AiModeBitten:
        PlanBitten(Player, p, keep);
        break;
    case AiModeLeaveLane:
    case AiModeDodge:
        // Out of a launcher's lane, away from a bomb: the walk to the goal's point on the player's floor.
        if (!keep)
            AiWalkTo(Player, p.Floor, g.X, g.Y);
        break;
    default:
        break;
    }
}

void AiFollowPath(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr || !PlayerPresent(*pp))
        return;
    TPlayerRec &p = *pp;
    TAiState &ai = p.AiState;
    // While the world hurts the player, neither planning nor arrival is handled here. A dodge
    // already under way is not set again, since that would save the dodge over the goal it
    // interrupted.
    if (ai.HurtByWorld) {
        p.UsingContainer = 0;
        if (ai.AiGoal.Mode != AiModeDodge && AiDodgeBomb(Player)) {
            SetDodgeGoal(Player, p);
        }
        return;
    }
    AiPlanRoute(Player, true);
    // Arrival means within 1 unit on both axes: from (100, 50) the waypoint (101, 49) is reached,
    // (102, 50) is not. The position then snaps to the waypoint, and the exact position with it.
    if (std::abs(p.X - p.Waypoint[0]) > 1 || std::abs(p.Y - p.Waypoint[1]) > 1)
        return;
    p.X = p.Waypoint[0];
    p.Y = p.Waypoint[1];
    p.ExactX = p.X;
    p.ExactY = p.Y;
    TAiGoal &g = ai.AiGoal;
    if (g.Mode == AiModeDodge) {
        // If the saved goal is a dodge too, popping it would start another dodge, so the player
        // goes idle instead.
        if (ai.AiSavedGoal.Mode == AiModeDodge)
            g.Mode = AiModeIdle;
        else
            PopAiGoal(Player);
        AiPlanRoute(Player, false);
    }
    if (g.Mode == AiModeEvade || g.Mode == AiModeLeaveLane) {
        const int16_t mode = g.Mode;
        PopAiGoal(Player);
        // g refers to the record's goal and so shows the restored one after the pop. If that has
        // the same mode, it is dropped, or the player would evade again straight after evading.
        if (g.Mode == mode)
            g.Mode = AiModeIdle;
        AiPlanRoute(Player, false);
    } else if (p.PathEntry > 0) {
        p.PathEntry = static_cast<int16_t>(p.PathEntry - 1);
        if (const TWalkPoint *w = RouteNode(p, p.PathEntry))
            SetWaypoint(p, w->X, w->Y, w->Floor);
        else
            ai.MoveBlocked = 1;
    } else {
        // The last waypoint is reached. The next pass then plans from here, which for an idle
        // player means a new random walk and for other goals another look at the target.
        ai.MoveBlocked = 1;
    }
}

// Rescues a player standing where no walk point is in sight, by a short step to the first free
// place 4 units along an axis or diagonal. If none of the eight is free, nothing changes until the
// next check.
void AiUnstick(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr || !PlayerPresent(*pp))
        return;
    TPlayerRec &p = *pp;
    TAiState &ai = p.AiState;
    ai.StuckTimer = static_cast<int16_t>(ai.StuckTimer - 1);
    if (ai.StuckTimer > 0)
        return;
    ai.StuckTimer = StuckCheckSteps;
    if (SeesAnyWalkPoint(p.X, p.Y, p.Floor))
        return;
    static const int8_t around[8][2] = {{4, 0}, {4, 4}, {0, 4}, {-4, 4}, {-4, 0}, {-4, -4}, {0, -4}, {4, -4}};
    for (const auto &d : around) {
        // Worked out wide: a point past the end of the int range lies off the map anyway.
        const int64_t wx = static_cast<int64_t>(p.X) + d[0], wy = static_cast<int64_t>(p.Y) + d[1];
        if (wx < 0 || wy < 0 || wx > INT32_MAX || wy > INT32_MAX)
            continue;
        const int32_t x = static_cast<int32_t>(wx), y = static_cast<int32_t>(wy);
        if (!InWalkSpace(x, y, p.Floor))
            continue;
        ai.AiGoal.Mode = AiModeIdle;
        // Cleared so that AiFollowPath, called next in AiThink, keeps this short step; with it
        // set, the idle goal would be planned at once and replace the step with a random walk.
        ai.MoveBlocked = 0;
        SetWaypoint(p, x, y, p.Floor);
        SetPathGoal(p, x, y, p.Floor);
        p.WalkingToUse = 0;
        p.UsingContainer = 0;
        ai.PathCount = 0;
        p.PathEntry = 0;
        p.WalkPath.clear();
        p.PathLength = 3.0f;
        return;
    }
}

// Ends goals that no longer make sense, whatever the route is doing. Goal modes without a case
// here are left to their planners.
void AiCheckGoal(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    TAiGoal &g = p.AiState.AiGoal;
    switch (g.Mode) {
    case AiModeRefillMana:
        // Above 80 mana the refill ends only for a player still on its way: with 85 it turns back
        // to idle, but one already at a point stays until PlanManaRefill sees 99.
        if (p.Mana > 80 && !FindPointOfInterest(static_cast<uint16_t>(Player))) {
            AiStop(Player);
            g.Mode = AiModeIdle;
        }
        break;
    case AiModePickUp: {
        bool there = false;
        // The goal holds no identity of the item, so it is looked up by place and floor: among the
        // bags for Target 0, among the boosts otherwise. Another item lying on the same spot keeps
        // the goal alive.
        if (g.Target == 0) {
            for (const TItemBag &b : ItemBags)
                there = there || (b.X == g.X && b.Y == g.Y && b.Floor == g.Floor);
        } else {
            for (int32_t k = 0; k < PickupsInPlay(); ++k)
                there = there || (Pickups[k].X == g.X && Pickups[k].Y == g.Y && Pickups[k].Floor == g.Floor);
        }
        if (!there) {
            AiStop(Player);
            g.Mode = AiModeIdle;
        }
        break;
    }
    case AiModeSafetySwitch:
    case AiModeTrapSwitch: {
        if (p.UsingContainer || g.Target < 0 || static_cast<uint32_t>(g.Target) >= SwitchCount)
            break;
        const uint8_t state = Switches[g.Target].State;
        // The two goals end on opposite states: a safety switch at 0, a trap switch at anything
        // else. The first goes back to the goal it interrupted, the second leaves the player idle.
        if (g.Mode == AiModeSafetySwitch && state == 0) {
            PopAiGoal(Player);
            AiPlanRoute(Player, false);
        } else if (g.Mode == AiModeTrapSwitch && state != 0) {
            AiStop(Player);
            g.Mode = AiModeIdle;
        }
        break;
    }
    default:
        break;
    }
}

void UpdateAiPlayers() {
    StartPass();
    AiTauntCooldown = static_cast<int16_t>(std::max<int32_t>(AiTauntCooldown - FrameTicks, 0));
    TickItemBagNews();
    // The lists are ensured once, before the first decision, and not at all when no computer
    // player takes part.
    for (int32_t i = 0; i < PlayersInGame(); ++i)
        if (PlayerRecords[i].IsComputer) {
            EnsureNearestContainerLists();
            break;
        }
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        TPlayerRec &p = PlayerRecords[i];
        if (!p.IsComputer)
            continue;
        p.AiCycle = static_cast<uint16_t>(p.AiCycle + FrameTicks);
        // AiCycle, the clock behind the difficulty gates, stays within 0 to 1000. The excess is
        // dropped, not carried over: 998 plus 5 ticks gives 0, not 2.
        if (p.AiCycle > 1000)
            p.AiCycle = 0;
        if (p.HeroClass == AiHeroOrc)
            p.AiState.FootstepsTimer =
                static_cast<int16_t>(std::max<int32_t>(p.AiState.FootstepsTimer - FrameTicks, 0));
        p.MouseControl = 0;
        p.FacingAngle = AiWaypointAngle(i, p.Waypoint[0], p.Waypoint[1]);
        // Done before AiDecide, so that no decision answers a hit from an attacker who is no
        // longer present.
        if (p.AiState.HitByPlayer) {
            const TPlayerRec *a = GamePlayerAt(p.AiState.Attacker);
            if (a == nullptr || !PlayerPresent(*a))
                p.AiState.HitByPlayer = 0;
        }
        DropRetakenHideRecords(i);
        AiNoteMagnetCatch(i);
        AiSpotMagnets(i);
        AiDecide(i);
    }
    Measure(AiDecideTiming);
}

void AiThink() {
    StartPass();
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        // The order matters: the rescue comes before the path is followed, so a new waypoint is
        // used in the same pass.
        AiUnstick(i);
        AiFollowPath(i);
        AiUseKeyStep(i);
        AiRefreshContainerMemory(i);
        AiUseStep(i);
        TPlayerRec &p = PlayerRecords[i];
        // The calls above are made for all players and AiUnstick and AiFollowPath turn humans away
        // themselves; the steps below run only for computer players that are present.
        if (!p.IsComputer || !PlayerPresent(p))
            continue;
        AiCheckGoal(i);
        AiTurboStep(i);
        AiBombStep(i);
        AiFightStep(i);
        AiSpecialStep(i);
        AiFireTrapStep(i);
        AiTrickStep(i);
        // Cleared last, so the steps above can still see a refused step or a hit during this pass.
        // A player skipped by the test above keeps both flags.
        p.AiState.StepRefused = 0;
        p.AiState.HitByPlayer = 0;
    }
    Measure(AiThinkTiming);
}
