/*
 * Moves ghosts one step at a time along planned flights and turns a flight into a strike once the
 * chased player is near. GhostThink advances Progress; when it reaches Duration, PlanGhostFlight
 * fixes a new start, target and turn, and otherwise the position is eased between the two ends.
 * State lives in the beast's flight record, which MakeGhostFlight must have created first: without
 * it the functions here do nothing or answer null, false or -1. TargetAngle outlives its flight,
 * since the next plan turns away from it.
 */
#include "creatures/ghost.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "creatures/beasts.h"
#include "data/map_data.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Degree = Pi / 180.0;
constexpr int32_t GhostFirstFrame = 134;
constexpr int32_t TurnSteps = 30;
constexpr int32_t StrikeSteps = 25, StrikeBiteStep = 13;
constexpr float StrikeReach = 20.0f, HuntReach = 150.0f;
constexpr int32_t MapMargin = 100;
constexpr uint8_t HeroBeastMaster = 1, HeroMagician = 2, HeroSkeleton = 3, HeroStoneGolem = 5, HeroKnight = 6;

int32_t Mod(int32_t v, int32_t n) {
    // The second remainder brings negative values into range: -30 with n = 360 gives -30 + 360 =
    // 330. n must be positive.
    return ((v % n) + n) % n;
}

// A heading in degrees (0 up, 90 right) of the vector (dx, dy), whole degrees in 0..359.
int32_t HeadingOf(double dx, double dy) {
    // With y growing downwards atan2 gives -90 for straight up, so adding 90 makes that 0. Up and
    // left gives -135 + 90 = -45, which Mod takes to 315. A zero vector yields 90.
    return Mod(static_cast<int32_t>(std::atan2(dy, dx) / Degree + 90.0), 360);
}

// The 8-way direction of a heading. Headings part-way through a turn may lie below 0: they are
// taken into 0..359 first, so the frame stays among the ghost's own.
int32_t Direction8(int32_t angle) {
    // Adding half a sector centres each direction on its heading: 350 gives 372.5 / 45 = 8 after
    // truncation, and the final remainder wraps that to 0.
    return static_cast<int32_t>((Mod(angle, 360) + 22.5) / 45.0) % 8;
}

// The ghost at the index with its flight record, or null.
TBeastRec *GhostAt(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= Beasts.size())
        return nullptr;
    TBeastRec &b = Beasts[static_cast<size_t>(index)];
    return b.Ghost ? &b : nullptr;
}

float Ease(int32_t index) {
    return EaseTable[std::clamp(index, 0, 255)];
}

// A corner's next pose: new offsets, a new alpha and a new period.
void NextCornerPose(TGhostCorner &c) {
    c.Period = static_cast<uint16_t>(20 + Random(20));
    // The old goal becomes the new start, so offsets and alpha carry on without a jump.
    c.FromDX = c.ToDX;
    c.FromDY = c.ToDY;
    c.ToDX = static_cast<float>(Random(11) - 5);
    c.ToDY = static_cast<float>(Random(11) - 5);
    c.FromAlpha = c.ToAlpha;
    c.ToAlpha = static_cast<uint16_t>(55 + Random(200));
}

} // namespace

void RandomCornerOffsets(TGhostCorner &Corner) {
    Corner.FromDX = static_cast<float>(Random(11) - 5);
    Corner.FromDY = static_cast<float>(Random(11) - 5);
    Corner.ToDX = static_cast<float>(Random(11) - 5);
    Corner.ToDY = static_cast<float>(Random(11) - 5);
}

void MakeGhostFlight(TBeastRec &Beast) {
    auto g = std::make_unique<TGhostFlight>();
    g->ExactX = static_cast<float>(Beast.X);
    g->ExactY = static_cast<float>(Beast.Y);
    // The first hover rises from 0 to 50, and the corners below fade in from alpha 0 to 255; later
    // poses come from AnimateGhostHover.
    g->HoverFrom = 0;
    g->HoverTo = 50;
    g->HoverTime = 0;
    g->HoverPeriod = static_cast<uint16_t>(40 + Random(20));
    for (TGhostCorner &c : g->Corners) {
        RandomCornerOffsets(c);
        c.Time = 0;
        c.Period = static_cast<uint16_t>(50 + Random(50));
        c.FromAlpha = 0;
        c.ToAlpha = 255;
    }
    Beast.Ghost = std::move(g);
}

int16_t AngleDelta(int32_t From, int32_t To, int16_t &Delta) {
    // Both headings must lie in 0..359 for a single correction to be enough. From 350 to 10 the
    // difference is -340, then 20, a clockwise turn; from 10 to 350 it is 340, then -20. Exactly
    // 180 counts as clockwise.
    int32_t d = To - From;
    if (d < 0)
        d += 360;
    Delta = static_cast<int16_t>(d > 180 ? d - 360 : d);
    return d <= 180 ? 1 : -1;
}

int16_t GhostPickTarget(int32_t Index) {
    SetErrSite(5310);
    const TBeastRec *ghost = GhostAt(Index);
    if (ghost == nullptr)
        return -1;
    const TBeastRec &b = *ghost;
    const int32_t count = PlayersInGame();
    // The search begins at a random slot and takes the first player that qualifies, not the
    // nearest. The start may exceed the number in the game, so the index is wrapped: start 3 with
    // two players begins at slot 1. With no players the loop never runs, so there is no division
    // by zero.
    const int32_t start = Random(PlayerCount);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = (start + k) % count;
        const TPlayerRec &p = PlayerRecords[i];
        if (p.Floor != b.Floor || (p.HeroClass == HeroSkeleton && p.RunningOn) || p.TurboTime >= 1 ||
            p.IsOut || p.Teleporting || (p.HeroClass == HeroMagician && p.SpecialActive))
            continue;
        const float dx = static_cast<float>(p.X) - b.Ghost->ExactX,
                    dy = static_cast<float>(p.Y) - b.Ghost->ExactY;
        if (std::sqrt(dx * dx + dy * dy) <= HuntReach)
            return static_cast<int16_t>(i);
    }
    return -1;
}

bool GhostThreatened(const TBeastRec &Ghost) {
    if (!PlayerIndexInGame(Ghost.TargetPlayer) || !Ghost.Ghost)
        return false;
    const TPlayerRec &p = PlayerRecords[Ghost.TargetPlayer];
    if (!PlayerPresent(p))
        return true;
    if (!p.Attacking) // no fight swing or special skill under way
        return false;
    if (p.HeroClass == HeroBeastMaster && p.CastTime > 0)
        return false;
    if (p.HeroClass == HeroStoneGolem && p.ThrowTime > 0)
        return false;
    // This comes before the facing test, so a knight's attack with RingTime running counts from
    // every side.
    if (p.HeroClass == HeroKnight && p.RingTime > 0)
        return true;
    const double b = std::atan2(static_cast<double>(Ghost.Ghost->ExactY) - p.Y,
                                static_cast<double>(Ghost.Ghost->ExactX) - p.X) /
                     Degree;
    // Finds the 16-way direction from the player to the ghost and steps back two, so the facings v
    // to v + 4 count as towards it. A ghost straight to the right gives 90 / 22.5 = 4, v = 2, and
    // facings 2 to 6 threaten it.
    const int32_t v = Mod(Mod(static_cast<int32_t>((b + 90.0) / 22.5), 16) - 2, 16);
    return Mod(p.FacingDir16 - v, 16) <= 4;
}

void PlanGhostFlight(int32_t Index) {
    SetErrSite(5311);
    TBeastRec *ghost = GhostAt(Index);
    if (ghost == nullptr)
        return;
    TBeastRec &b = *ghost;
    TGhostFlight &g = *b.Ghost;
    g.StartX = static_cast<int32_t>(g.ExactX);
    g.StartY = static_cast<int32_t>(g.ExactY);
    const int16_t t = Random(3) < 2 ? GhostPickTarget(Index) : -1;
    // A ghost that has just struck drops its target even if a player was picked, so it takes the
    // wandering branch and flies off.
    b.TargetPlayer = b.Attacking ? -1 : t;
    if (b.TargetPlayer < 0 || !PlayerIndexInGame(b.TargetPlayer)) {
        b.TargetPlayer = -1;
        const int32_t dist = 100 + Random(150);
        // Attacking must still hold the old flight's state here; it is cleared only after this
        // choice. A wandering ghost veers by at most 50 degrees from its last heading.
        const int32_t h = b.Attacking ? g.TargetAngle + 180 : g.TargetAngle + Random(100) - 50;
        g.TargetX = g.StartX + static_cast<int32_t>(std::cos((h - 90) * Degree) * dist);
        g.TargetY = g.StartY + static_cast<int32_t>(std::sin((h - 90) * Degree) * dist);
    } else {
        g.TargetX = PlayerRecords[b.TargetPlayer].X;
        g.TargetY = PlayerRecords[b.TargetPlayer].Y;
    }
    b.Attacking = 0;
    g.TargetX = std::clamp(g.TargetX, -MapMargin, static_cast<int32_t>(MapWidth) * CellSize + MapMargin);
    g.TargetY = std::clamp(g.TargetY, -MapMargin, static_cast<int32_t>(MapHeight) * CellSize + MapMargin);
    g.Progress = 0;
    const double fx = g.TargetX - g.StartX, fy = g.TargetY - g.StartY;
    // A flight of 200 units takes 160 steps. The lower bound of TurnSteps lets even a very short
    // flight finish its turn.
    g.Duration = std::max(static_cast<int32_t>(0.8 * std::sqrt(fx * fx + fy * fy)), TurnSteps);
    // The old target heading is saved before the next line overwrites it, so the new turn starts
    // where the last one ended.
    g.StartAngle = Mod(g.TargetAngle, 360);
    g.TargetAngle = HeadingOf(fx, fy);
    g.Angle = g.StartAngle;
    g.TurnSign = AngleDelta(g.StartAngle, g.TargetAngle, g.TurnDelta);
}

bool GhostTurnFade(const TBeastRec &Ghost, int32_t &D1, int32_t &D2, int32_t &Blend) {
    if (!Ghost.Ghost)
        return false;
    const TGhostFlight &g = *Ghost.Ghost;
    const int32_t dA = Direction8(g.StartAngle), dB = Direction8(g.TargetAngle);
    if (g.Progress >= TurnSteps || Ghost.Attacking || dA == dB)
        return false;
    const int32_t apart = std::abs(dA - dB);
    // Takes the shorter way round the eight directions: from 7 to 1 they are 6 apart, so 2 steps.
    const int32_t s = std::min(apart, 8 - apart);
    // The turn is spread evenly over those steps. For 7 to 1 clockwise at Progress 20, f is about
    // 1.33: one whole step gives D1 = 0 and D2 = 1, with Blend near 85.
    const float f = static_cast<float>(g.Progress) / TurnSteps * static_cast<float>(s);
    const int32_t whole = static_cast<int32_t>(f);
    Blend = static_cast<int32_t>((f - static_cast<float>(whole)) * 255.0f);
    D1 = Mod(whole * g.TurnSign + dA, 8);
    D2 = Mod(D1 + g.TurnSign, 8);
    return true;
}

void AnimateGhostHover(TBeastRec &Beast, bool SetHeight) {
    if (!Beast.Ghost)
        return;
    TGhostFlight &g = *Beast.Ghost;
    g.HoverTime = static_cast<uint16_t>(g.HoverTime + 1);
    // The period test keeps a zero period from looping forever. After the first rise the goal
    // alternates between 40 and 50, each new hover starting at the height where the last ended.
    while (g.HoverPeriod > 0 && g.HoverTime >= g.HoverPeriod) {
        g.HoverTime = static_cast<uint16_t>(g.HoverTime - g.HoverPeriod);
        g.HoverPeriod = static_cast<uint16_t>(80 + Random(20));
        g.HoverFrom = g.HoverTo;
        g.HoverTo = g.HoverTo == 50 ? 40 : 50;
    }
    if (SetHeight && g.HoverPeriod > 0)
        Beast.Z = static_cast<int32_t>(g.HoverFrom +
                                       (g.HoverTo - g.HoverFrom) * Ease(g.HoverTime * 255 / g.HoverPeriod));
    for (TGhostCorner &c : g.Corners) {
        c.Time = static_cast<uint16_t>(c.Time + 1);
        while (c.Period > 0 && c.Time >= c.Period) {
            c.Time = static_cast<uint16_t>(c.Time - c.Period);
            NextCornerPose(c);
        }
    }
}

void GhostThink(int32_t Index) {
    SetErrSite(5312);
    TBeastRec *ghost = GhostAt(Index);
    if (ghost == nullptr)
        return;
    TBeastRec &b = *ghost;
    TGhostFlight &g = *b.Ghost;
    g.Progress += 1;
    if (g.Progress >= g.Duration) {
        // Planning resets Progress and may change TargetPlayer, so the chase test has to come
        // after it.
        PlanGhostFlight(Index);
        b.Attacking = 0;
    }
    const bool chasing = b.TargetPlayer >= 0 && PlayerIndexInGame(b.TargetPlayer);
    if (chasing && !b.Attacking) {
        const TPlayerRec &p = PlayerRecords[b.TargetPlayer];
        // The start stays fixed while the end follows the player, so the eased path still closes
        // in on a moving target. Heading and turn are recomputed from the same start to match.
        g.TargetX = p.X;
        g.TargetY = p.Y;
        g.TargetAngle = HeadingOf(g.TargetX - g.StartX, g.TargetY - g.StartY);
        g.TurnSign = AngleDelta(g.StartAngle, g.TargetAngle, g.TurnDelta);
    }
    if (!b.Attacking) {
        const float f =
            g.Duration > 0 ? std::clamp(static_cast<float>(g.Progress) / g.Duration, 0.0f, 1.0f) : 1.0f;
        const float e = Ease(static_cast<int32_t>(f * 255));
        g.ExactX = static_cast<float>(g.StartX) + static_cast<float>(g.TargetX - g.StartX) * e;
        g.ExactY = static_cast<float>(g.StartY) + static_cast<float>(g.TargetY - g.StartY) * e;
        // The angle may leave 0..359 during the turn: from 10 with a delta of -60, step 15 gives
        // -20. Direction8 wraps it.
        g.Angle =
            g.Progress < TurnSteps ? g.StartAngle + g.TurnDelta * g.Progress / TurnSteps : g.TargetAngle;
    }
    if (chasing && !b.Attacking) {
        const TPlayerRec &p = PlayerRecords[b.TargetPlayer];
        const float dx = static_cast<float>(p.X) - g.ExactX, dy = static_cast<float>(p.Y) - g.ExactY;
        if (std::sqrt(dx * dx + dy * dy) <= StrikeReach) {
            // From here the position stands still, because movement is skipped while Attacking is
            // set. Progress and Duration now time the strike instead of the flight.
            b.Attacking = 1;
            b.Bitten = 0;
            g.Progress = 0;
            g.Duration = StrikeSteps;
            g.Angle = g.TargetAngle;
        }
    }
    if (b.Attacking) {
        // Tested before the bite, so a threat on the biting step itself still prevents it. Setting
        // Bitten without calling BeastBite uses up the strike, and the full Progress makes the
        // next step plan the escape.
        if (!b.Bitten && GhostThreatened(b)) {
            b.Bitten = 1;
            g.Progress = g.Duration;
        }
        if (!b.Bitten && g.Progress >= StrikeBiteStep) {
            b.Bitten = 1;
            BeastBite(b.TargetPlayer, BeastGhost);
        }
        g.Angle = g.TargetAngle;
        // Each direction has five frames. Direction 2 at step 13 of 25 gives 134 + 10 + 2 = 146;
        // the cap of 4 holds a broken-off strike, where Progress equals Duration, on its last
        // frame.
        b.Frame =
            GhostFirstFrame + 5 * Direction8(g.Angle) + std::min(5 * g.Progress / std::max(g.Duration, 1), 4);
    } else {
        b.Frame = GhostFirstFrame + 5 * Direction8(g.Angle);
    }
    b.X = static_cast<int32_t>(g.ExactX);
    b.Y = static_cast<int32_t>(g.ExactY);
    AnimateGhostHover(b, true);
}

void AnimateGhostsNet() {
    SetErrSite(5313);
    for (TBeastRec &b : Beasts)
        if (b.Kind == BeastGhost)
            for (int32_t k = 0; k < FrameTicks; ++k)
                AnimateGhostHover(b, false);
}
