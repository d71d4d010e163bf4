/*
 * Moves players in small paid sub-steps and picks the frame that shows the result. StepPlayer
 * hands attackers to StepAttack; for the others it advances a knock-back, aims at the waypoint,
 * prices a sub-step with StepCost, lets magnets bend it and tests it, after which TakeStep commits
 * it or Slide looks for a way round. TakeStep also feeds the ring of step vectors and the stride
 * position, from which the animation code derives facing and walk phase. AnimateStanding writes
 * back too: it drops the unspent allowance and refills the ring.
 */
#include "core/player_movement.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/use_targets.h"
#include "core/walk_tests.h"
#include "core/window_layout.h"
#include "creatures/ai_reactions.h"
#include "creatures/walk_data.h"
#include "data/map_data.h"
#include "world/floors.h"
#include "world/footprints.h"
#include "world/magnets.h"
#include "world/water.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int HeroSkeletonWarrior = 3, HeroFogWoman = 4;

double DistanceToWaypoint(const TPlayerRec &p) {
    return std::hypot(p.Waypoint[0] - p.ExactX, p.Waypoint[1] - p.ExactY);
}

// The point a walk goes to next: the walk point of the current path entry, or the walk's end below 0.
void NextWaypoint(TPlayerRec &p) {
    // Entries count down, so a path is walked from a high index to element 0. An entry past the
    // list or a point number the map lacks also falls through to the walk's end, which keeps both
    // lookups in range.
    const int32_t entry = p.PathEntry;
    if (entry >= 0 && static_cast<size_t>(entry) < p.WalkPath.size()) {
        const uint16_t point = p.WalkPath[static_cast<size_t>(entry)];
        if (point < WalkPointsInMap()) {
            p.Waypoint[0] = WalkPoints[point].X;
            p.Waypoint[1] = WalkPoints[point].Y;
            return;
        }
    }
    p.Waypoint[0] = p.WalkToUseEnd[0];
    p.Waypoint[1] = p.WalkToUseEnd[1];
}

// A sub-step the walk-space test allowed: a computer player may still veto it; the cost is paid
// either way.
void TakeStep(TPlayerRec &p, double toX, double toY, uint8_t floor, double cost, double length) {
    // A veto leaves position, floor, ring and stride as they were, and the cleared Moving keeps
    // UpdatePlayerAnimations from showing a walk.
    p.Moving =
        AiStepAllowed(p.Index, p.X, p.Y, p.Floor, static_cast<int32_t>(toX), static_cast<int32_t>(toY), floor)
            ? 1
            : 0;
    if (p.Moving) {
        // The ring keeps the movement itself: new position less old.
        RecordStepVector(p, toX, toY, p.ExactX, p.ExactY);
        p.PrevExact[0] = p.ExactX;
        p.PrevExact[1] = p.ExactY;
        p.ExactX = toX;
        p.ExactY = toY;
        p.Floor = floor;
        // Footsteps are detected from the stride position before the step plus the step's length,
        // so StridePos may advance only afterwards.
        DetectFootsteps(static_cast<int16_t>(p.Index), p.StridePos, static_cast<float>(length));
        p.WalkedCost += static_cast<float>(cost);
        p.StridePos += static_cast<float>(length);
    }
    p.MoveBudget -= cost;
}

// Blocked ahead: the nearest free direction within 90 degrees of the heading, nearer ones first.
void Slide(TPlayerRec &p, bool ignorePlayers, uint8_t &stopped) {
    const int32_t heading = DirectionToward(p.Waypoint[0] - p.ExactX, p.Waypoint[1] - p.ExactY);
    static const int32_t tries[9] = {0, 1, -1, 2, -2, 3, -3, 4, -4};
    for (int32_t k : tries) {
        // The second modulo keeps negative sums inside the tables: heading 0 with k = -1 gives -1,
        // then 15.
        const int32_t dir = ((heading + k) % DirectionCount + DirectionCount) % DirectionCount;
        const double toX = p.ExactX + DirCos[dir], toY = p.ExactY + DirSin[dir];
        // A local copy: the player's own floor changes only in TakeStep, when the step is paid for
        // and allowed.
        uint8_t floor = p.Floor;
        if (!TryFloorMove(p.Index, static_cast<int32_t>(toX), static_cast<int32_t>(toY), floor,
                          ignorePlayers))
            continue;
        double length = 0;
        uint16_t depth = 0;
        const double cost =
            StepCost(p.Index, p.Floor, length, depth, p.StepSpeed, p.ExactX, p.ExactY, toX, toY);
        // The first free direction ends the search even when it is too dear. Stopped then keeps
        // the 1 set by StepPlayer, and the allowance is kept towards a later try.
        if (cost <= p.MoveBudget) {
            TakeStep(p, toX, toY, floor, cost, length);
            stopped = 0;
        }
        return;
    }
    // No direction is free, so the rest of the allowance is dropped and a boxed-in player cannot
    // save it up for a burst of steps.
    p.Moving = 0;
    stopped = 1;
    p.MoveBudget = 0;
}

void KnockBackStep(TPlayerRec &p) {
    if (!p.KnockBack)
        return;
    p.KnockTime = static_cast<int16_t>(p.KnockTime + 1);
    if (p.KnockTime >= p.KnockDuration) {
        p.KnockBack = 0;
        // A computer player is given its own position as waypoint, so it does not walk on to the
        // far point set below during the knock; MoveBlocked records the interruption.
        if (p.IsComputer && p.HardKnock) {
            p.Waypoint[0] = p.X;
            p.Waypoint[1] = p.Y;
            p.AiState.MoveBlocked = 1;
        }
    }
    // A hard knock steers by moving the waypoint 200 units ahead on every call, so the player does
    // not arrive before the knock ends.
    if (p.KnockBack && p.HardKnock) {
        p.Waypoint[0] = static_cast<int32_t>(p.ExactX + 200.0 * p.KnockAngle[1]);
        p.Waypoint[1] = static_cast<int32_t>(p.ExactY + 200.0 * p.KnockAngle[2]);
    }
}

// The idle cycle of 90 steps: frames 0, 1, 2, stand, 3, 4, 5, 5, 4, 3, stand, 2, 1.
int32_t IdleFrame(int32_t idleTime, int32_t d) {
    // An idle time of 0 to 89 gives phases 0 to 12. For example, time 50 gives 650 / 90 = 7, so q
    // is 6 and the frame is base + 5, the first of the way back.
    const int32_t phase = idleTime * 13 / 90;
    const int32_t base = 300 + 6 * d;
    if (phase <= 2)
        return base + phase;
    if (phase == 3)
        return d;
    if (phase <= 6)
        return base + phase - 1;
    const int32_t q = 13 - phase;
    if (q >= 4)
        return base + q - 1;
    if (q == 3)
        return d;
    return base + q;
}

void AnimateStanding(TPlayerRec &p) {
    p.MoveBudget = 0;
    p.Moving = 0;
    if (p.UsingContainer) {
        p.FacingDir16 = DirectionToward(p.UseSpot[0] - p.X, p.UseSpot[1] - p.Y);
    } else if (!p.IsComputer && p.MouseControl) {
        p.FacingDir16 = DirectionTowardPointer(p);
    }
    const int32_t d = p.FacingDir16;
    // Filling the ring with the facing makes AverageStepDirection start the next walk from this
    // direction instead of from steps of an earlier walk.
    for (auto &step : p.Footsteps) {
        step[0] = DirCos[d];
        step[1] = DirSin[d];
    }
    p.AnimFrame = d;
    p.WalkedCost = 0;
    p.StridePos = 0;
    p.IdleTime = (std::max(p.IdleTime, 0) + FrameTicks) % 90;
    p.AnimFrame = IdleFrame(p.IdleTime, d);
}

void AnimateKnockBack(TPlayerRec &p) {
    if (!p.Moving)
        p.MoveBudget = 0;
    else
        p.FacingDir16 = AverageStepDirection(p);
    // Four frames per direction. The ring is not written during a hard knock, so the averaged
    // facing stays that of the steps before it.
    const int32_t base = 900 + 4 * p.FacingDir16;
    if (p.ShockKnock) {
        p.AnimFrame = base + Random(4);
        return;
    }
    // The frames run 0, 1, 2, 3, 3, 3, 2, 1, 0 over the knock. At time 12 of 18, f is 6 and the
    // clamp gives 8 - 6 = 2.
    const int32_t f = p.KnockDuration > 0 ? p.KnockTime * 9 / p.KnockDuration : 0;
    p.AnimFrame = base + (f <= 3 ? f : std::clamp(8 - f, 0, 3));
}

void AnimateWalking(TPlayerRec &p) {
    p.FacingDir16 = AverageStepDirection(p);
    if (p.StrideLength > 0 && p.StridePos >= p.StrideLength)
        p.StridePos = std::fmod(p.StridePos, p.StrideLength);
    // Sixteen frames per stride, by distance walked and not by time, so the feet match the speed.
    // With a stride of 40, position 50 wraps to 10 and gives phase 4; facing 4 then shows frame 16
    // + 64 + 4 = 84.
    const int32_t phase = p.StrideLength > 0 ? static_cast<int32_t>(p.StridePos * 16 / p.StrideLength) : 0;
    p.AnimFrame = 16 + 16 * p.FacingDir16 + std::clamp(phase, 0, 15);
    if (p.HeroClass == HeroSkeletonWarrior && p.RunningOn)
        p.AnimFrame += 484;
}

} // namespace

int32_t DirectionToward(double dx, double dy) {
    SetErrSite(1640);
    double angle;
    if (dx == 0)
        angle = dy >= 0 ? 90.0 : 270.0;
    else
        angle = std::atan2(dy, dx) * 180.0 / Pi;
    // Turns the angle so that up is 0. Adding half a sector then rounds to the nearest direction:
    // right is 90, and 101.25 / 22.5 gives 4. Up arrives as 360 and yields 16, which the modulo
    // brings back to 0. A zero vector counts as down, 8.
    angle += 90.0;
    while (angle < 0)
        angle += 360.0;
    while (angle > 360.0)
        angle -= 360.0;
    return static_cast<int32_t>((angle + 11.25) / 22.5) % DirectionCount;
}

int32_t DirectionTowardPointer(const TPlayerRec &p) {
    int32_t py = p.PointerMap[1];
    if (MapHasHeights)
        ScreenToMapY(p.Floor, p.PointerMap[0], py);
    return DirectionToward(p.PointerMap[0] - p.X, py - p.Y);
}

void RecordStepVector(TPlayerRec &p, double FromX, double FromY, double ToX, double ToY) {
    SetErrSite(1641);
    if (p.KnockBack && p.HardKnock)
        return;
    // FootstepIndex names the slot to write next, which holds the oldest vector once the ring is
    // full; the clamp guards the array against a bad index.
    const int32_t i = std::clamp(p.FootstepIndex, 0, FootstepRingSize - 1);
    p.Footsteps[i][0] = static_cast<float>(FromX - ToX);
    p.Footsteps[i][1] = static_cast<float>(FromY - ToY);
    p.FootstepIndex = i + 1 > FootstepRingSize - 1 ? 0 : i + 1;
}

int32_t AverageStepDirection(const TPlayerRec &p) {
    SetErrSite(1642);
    double x = 0, y = 0;
    for (const auto &step : p.Footsteps) {
        x += step[0];
        y += step[1];
    }
    return DirectionToward(x, y);
}

float LastStepAngle(int16_t Player) {
    SetErrSite(1643);
    if (Player < 0 || Player >= PlayerRecordCapacity)
        return 0.0f;
    const TPlayerRec &p = PlayerRecords[Player];
    // The latest vector lies one slot before the next write position, so index 0 means the last
    // slot.
    const int32_t i = p.FootstepIndex <= 0 || p.FootstepIndex > FootstepRingSize ? FootstepRingSize - 1
                                                                                 : p.FootstepIndex - 1;
    return static_cast<float>(std::atan2(p.Footsteps[i][1], -p.Footsteps[i][0]));
}

double StepCost(uint16_t Player, int32_t Floor, double &Length, uint16_t &WaterDepth, double Speed,
                double FromX, double FromY, double ToX, double ToY) {
    SetErrSite(1644);
    WaterDepth = 0;
    const bool inZone = PointInAnyZone(Floor, static_cast<int32_t>(std::nearbyint(ToX)),
                                       static_cast<int32_t>(std::nearbyint(ToY)));
    // The weight applies to the squared difference: on flat ground a vertical half unit measures
    // 0.527, and 0.745 inside a zone.
    const double yWeight = 1.0 / (inZone ? 0.45 : YScale);
    double hFrom = 1, hTo = 1;
    if (MapHasHeights) {
        hFrom = GetFloorHeight(Floor, static_cast<int32_t>(FromX), static_cast<int32_t>(FromY));
        hTo = GetFloorHeight(Floor, static_cast<int32_t>(ToX), static_cast<int32_t>(ToY));
    }
    const double dx = FromX - ToX, dy = FromY - ToY, dh = hFrom - hTo;
    Length = std::sqrt(dh * dh + dx * dx + yWeight * dy * dy);
    // The slope factor goes into Length itself, so it affects the stride as well as the cost.
    // Without map heights both heights stay 1 and no factor applies.
    if (hFrom > hTo)
        Length *= 0.666;
    else if (hFrom < hTo)
        Length *= 1.5;
    double cost = Speed != 0 ? Length / Speed : Length;
    const bool vaporized = Player < PlayerRecordCapacity && PlayerRecords[Player].HeroClass == HeroFogWoman &&
                           PlayerRecords[Player].SpecialPowerOn;
    uint16_t depth = 0, area = 0;
    // Water raises the cost linearly, a depth of 185 making it 1.5 times as high. A HeroFogWoman
    // with the special power on skips the test, so her depth is reported as 0 as well.
    if (!vaporized &&
        IsWaterAt(Floor, static_cast<int32_t>(FromX), static_cast<int32_t>(FromY - hFrom), depth, area)) {
        WaterDepth = depth;
        cost *= depth / 370.0 + 1.0;
    }
    return cost;
}

void StepPlayer(uint16_t Player, uint8_t &Stopped, int32_t StepTime) {
    SetErrSite(1645);
    if (Player >= PlayerRecordCapacity)
        return;
    TPlayerRec &p = PlayerRecords[Player];
    // While an attack runs nothing below happens, so a knock-back's time stands still too.
    if (p.Attacking) {
        StepAttack(Player, Stopped, StepTime);
        return;
    }
    KnockBackStep(p);

    double d = DistanceToWaypoint(p);
    if (d < 1) {
        if (!p.WalkingToUse) {
            Stopped = 1;
            return;
        }
        // On a walk: snap onto the reached point and head for the next one.
        p.ExactX = p.Waypoint[0];
        p.ExactY = p.Waypoint[1];
        p.X = p.Waypoint[0];
        p.Y = p.Waypoint[1];
        // After entry 0 comes -1, which selects the walk's end. Reaching that end selects it
        // again, so the distance below is 0 and the walk finishes with the pending use.
        p.PathEntry = static_cast<int16_t>(p.PathEntry - 1);
        NextWaypoint(p);
        d = DistanceToWaypoint(p);
        if (d < 1) {
            Stopped = 1;
            p.Moving = 0;
            ResumePendingUse(Player, StepTime);
            p.WalkingToUse = 0;
            return;
        }
    }

    p.Moving = 1;
    // Dividing by twice the distance gives a vector half a unit long, whatever the distance.
    double candX = p.ExactX + (p.Waypoint[0] - p.ExactX) / (2 * d);
    double candY = p.ExactY + (p.Waypoint[1] - p.ExactY) / (2 * d);
    double length = 0;
    uint16_t depth = 0;
    const double cost =
        StepCost(Player, p.Floor, length, depth, p.StepSpeed, p.ExactX, p.ExactY, candX, candY);
    p.WaterDepth = static_cast<int16_t>(depth);
    p.MagnetOwner = 255;
    p.MagnetIndex = 65535; // the hold of an earlier step names no magnet any more
    // The cost was fixed before the pull, so a magnet changes where the step lands but not its
    // price.
    float pullX = static_cast<float>(candX), pullY = static_cast<float>(candY);
    ApplyMagnetPull(static_cast<int16_t>(Player), pullX, pullY);
    candX = pullX;
    candY = pullY;
    // A player already overlapping another ignores players in the walk test, as otherwise the
    // overlap itself could block every way out.
    const bool ignorePlayers = PlayerOverlapsOther(Player);

    uint8_t floor = p.Floor;
    if (TryFloorMove(Player, static_cast<int32_t>(candX), static_cast<int32_t>(candY), floor,
                     ignorePlayers)) {
        // When the allowance is too small, Moving stays 1 and the remainder is kept, so the walk
        // frames continue and slow players still advance over several steps.
        if (cost <= p.MoveBudget)
            TakeStep(p, candX, candY, floor, cost, length);
        else
            Stopped = 1;
    } else {
        Stopped = 1;
        // Raised even if Slide then finds a way and sets Stopped back to 0.
        p.AiState.MoveBlocked = 1;
        uint16_t other = 0;
        if (p.IsComputer && !ignorePlayers &&
            FindPlayerAt(static_cast<int32_t>(candX), static_cast<int32_t>(candY), p.Floor, Player, other)) {
            p.AiState.BlockedByPlayer = 1;
            p.AiState.Blocker = other;
        }
        Slide(p, ignorePlayers, Stopped);
    }
    p.X = static_cast<int32_t>(p.ExactX);
    p.Y = static_cast<int32_t>(p.ExactY);
    if (DistanceToWaypoint(p) < 1)
        Stopped = 1;
}

void UpdatePlayerAnimations() {
    SetErrSite(1646);
    const int count = PlayersInGame();
    for (int i = 0; i < count; ++i) {
        TPlayerRec &p = PlayerRecords[i];
        p.FacingDir16 = ((p.FacingDir16 % DirectionCount) + DirectionCount) % DirectionCount;
        p.Cell[0] = p.X / CellSize;
        p.Cell[1] = p.Y / CellSize;
        // The order is the priority: dying, knocked back, moving, standing. An attacker that is
        // not moving matches none of them and keeps its frame.
        if (p.Dying)
            p.AnimFrame = 900 + 4 * p.FacingDir16;
        else if (p.KnockBack)
            AnimateKnockBack(p);
        else if (p.Moving)
            AnimateWalking(p);
        else if (!p.Attacking)
            AnimateStanding(p);
    }
}
