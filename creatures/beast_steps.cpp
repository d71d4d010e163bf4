/*
 * Moves the beasts of the host's list, one tick at a time. UpdateBeasts calls BeastThink for each
 * beast, which steps spiders, scorpions, rats and motes here and hands snakes, ghosts, bats and
 * frogs to their own code. Crawlers and rats turn their speed into whole sub-steps; each one
 * counts Timer down, walks or leaps, and picks a new action once Timer has run out. Crawlers
 * follow a prepared plan, rats decide at random each time. A leap needs BeastPickTarget first,
 * because that call sets the AttackTime which StartLeap and LeapSubStep rely on.
 */
#include "creatures/beast_steps.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "creatures/bats_frogs.h"
#include "creatures/beasts.h"
#include "creatures/ghost.h"
#include "creatures/snakes.h"

namespace {

constexpr uint8_t HeroMagician = 2, HeroSkeleton = 3;
constexpr double Pi = 3.14159265358979323846;
constexpr double Degree = Pi / 180.0;
// Any leaping sub-step sets Timer back to this value, so the countdown cannot run out and start
// another action in mid-air.
constexpr int32_t LeapTimerHold = 100;

// The % operator keeps the sign of a negative value, so this brings it into 0..n-1: Mod(-1, 8) is
// 7.
int32_t Mod(int32_t v, int32_t n) {
    return ((v % n) + n) % n;
}

// The spider frame's direction column: 0..4 as they are, 5..7 as their mirror images.
int32_t MirrorColumn(int32_t direction) {
    // Directions 5, 6 and 7 share columns 3, 2 and 1.
    return direction > 4 ? 8 - direction : direction;
}

// The whole sub-steps this step gives the beast; the fraction stays in its accumulator.
int32_t TakeSubSteps(TBeastRec &b) {
    // With a speed of 0.4 the accumulator goes 0.4, 0.8, 1.2: two ticks without a sub-step, then
    // one sub-step with 0.2 left over.
    b.SpeedAcc += b.Speed;
    const int32_t n = static_cast<int32_t>(b.SpeedAcc);
    b.SpeedAcc -= static_cast<float>(n);
    return n;
}

// The angle in degrees from the leap's start to the player (atan2 of the offsets).
double LeapAngle(const TBeastRec &b, const TPlayerRec &p) {
    return std::atan2(static_cast<double>(p.Y - b.AttackFromY), static_cast<double>(p.X - b.AttackFromX)) /
           Degree;
}

// Starts a leap at player t.
void StartLeap(TBeastRec &b, int16_t t, int32_t sound) {
    // AttackTime must already be set for this target. The start point is stored because every
    // later position is computed from it and the player's current place. Moving is cleared so that
    // the walking branch does not shift the beast as well.
    b.Attacking = 1;
    b.TargetPlayer = t;
    b.AttackFromX = static_cast<int16_t>(b.X);
    b.AttackFromY = static_cast<int16_t>(b.Y);
    b.AttackLeft = b.AttackTime;
    b.Moving = 0;
    b.Timer = LeapTimerHold;
    b.Z = 0;
    PlayBeastSound(b.Floor, b.X, b.Y, sound);
}

// One sub-step of a leap; true when it ended in this sub-step (the target is bitten then). The leap
// tracks the player and ends on him, in an arc as high as the leap is long. directions is 8 or 16.
bool LeapSubStep(TBeastRec &b, int32_t directions) {
    b.AttackLeft -= 1;
    const bool valid = PlayerIndexInGame(b.TargetPlayer);
    // The index is checked first, so a player no longer in the game is not looked up. Such a
    // player ends the leap without a bite.
    if (!valid || PlayerRecords[b.TargetPlayer].Floor != b.Floor)
        b.AttackLeft = 0;
    if (b.AttackLeft > 0) {
        const TPlayerRec &p = PlayerRecords[b.TargetPlayer];
        b.Timer = LeapTimerHold;
        const double a = LeapAngle(b, p);
        // Angle 0 gives 112 / 45 = 2 of 8 directions, or 101.25 / 22.5 = 4 of 16. Angles near -180
        // give a negative result, which the Mod in the calling sub-step brings into range.
        if (directions == 8)
            b.Direction = static_cast<int32_t>(a + 90.0 + 22.5) / 45 % 8;
        else
            b.Direction = static_cast<int32_t>((a + 90.0 + 11.25) / 22.5) % 16;
        // Guards the divisions below against an AttackTime of zero.
        const int32_t t = std::max(b.AttackTime, 1);
        // The start's share shrinks with AttackLeft. From 0 to a player at 50 with 5 of 11
        // sub-steps left, X is 50 - 50 * 5 / 11 = 28. The sine is near 1 at that point, so the
        // height is about 11, the full AttackTime.
        b.X = p.X + (b.AttackFromX - p.X) * b.AttackLeft / t;
        b.Y = p.Y + (b.AttackFromY - p.Y) * b.AttackLeft / t;
        b.Z = b.AttackTime - static_cast<int32_t>(b.AttackTime * (1.0 - std::sin(Pi * b.AttackLeft / t)));
        return false;
    }
    b.Attacking = 0;
    // A zero Timer makes a crawler choose its next action in this same sub-step.
    b.Timer = 0;
    if (valid)
        BeastBite(b.TargetPlayer, b.Kind);
    return true;
}

// Plays the plan from the top down: a fresh plan has PlanIndex 7, which is lowered before use, so
// slots 6 to 0 are carried out and then a new plan is made.
void NextCrawlerAction(int32_t index, TBeastRec &b) {
    if (b.PlanIndex <= 0)
        MakeBeastPlan(index);
    b.PlanIndex = static_cast<int8_t>(b.PlanIndex - 1);
    // Reached when no plan could be made; the beast then stands still.
    if (b.PlanIndex < 0) {
        b.PlanIndex = 0;
        b.Moving = 0;
        b.Timer = 0;
        return;
    }
    // The position serves as a cheap source of variety. At a sum of 251 a stop lasts 51, and a
    // turn gets a Timer of 251 % 39 + 40 = 57 and goes two directions instead of one because the
    // sum is odd.
    const int32_t sum = b.X + b.Y;
    uint8_t action = b.Plan[b.PlanIndex];
    if (action == ActionLeap) {
        const int16_t t = BeastPickTarget(index);
        if (t >= 0) {
            StartLeap(b, t, b.Kind == BeastSpider ? BeastSoundSpiderAttack : BeastSoundScorpionAttack);
            return;
        }
        // With nobody in reach the leap becomes a pause.
        action = ActionStop;
    }
    switch (action) {
    case ActionStop:
        b.Moving = 0;
        b.Timer = sum % 100;
        break;
    case ActionTurnLeft:
    case ActionTurnRight: {
        const int32_t turn = action == ActionTurnLeft ? -1 : 1;
        b.Moving = 1;
        b.Timer = sum % 39 + 40;
        b.Direction += turn;
        if (sum % 2 != 0)
            b.Direction += turn;
        // Also brings the direction back into 0..7 after the turns above.
        b.Direction = PickFreeDirection8(index);
        break;
    }
    case ActionVeer:
        b.Moving = 1;
        b.Timer = 40 + Random(40);
        b.Direction -= 1;
        break;
    case ActionTurnAway:
        b.Moving = 1;
        b.Direction = Mod(b.Direction + 3 + Random(3), 8);
        b.Timer = 70 + Random(40);
        b.Direction -= 1;
        break;
    default:
        break;
    }
}

// One sub-step of a spider or scorpion.
void CrawlerSubStep(int32_t index, TBeastRec &b) {
    // Timer loses 1 per sub-step and another 1 for each step taken, so a value of 56 lasts 56
    // sub-steps standing but 28 walking.
    b.Timer -= 1;
    if (b.Moving) {
        // A veer or turn away leaves the direction one below its range until the end of the sub-step.
        const int32_t d = Mod(b.Direction, 8);
        const int32_t nx = b.X + DirStepX[d], ny = b.Y + DirStepY[d];
        if (BeastCanStand(nx, ny, b.Floor)) {
            b.X = nx;
            b.Y = ny;
            b.Timer -= 1;
            b.Anim = (b.Anim + 1) % 8;
        } else {
            // A blocked crawler drops the rest of its action and chooses another one below.
            b.Timer = 0;
        }
    }
    if (b.Attacking)
        LeapSubStep(b, 8);
    // Must precede the frame, since a leap can leave the direction negative and the picture column
    // is worked out from it.
    b.Direction = Mod(b.Direction, 8);
    if (!b.Attacking)
        b.Z = 0;
    // Spider pictures fill frames 0 to 39. Direction 6 with Anim 3 is 8 * 2 + 3 = 19.
    if (b.Kind == BeastSpider)
        b.Frame = 8 * MirrorColumn(b.Direction) + b.Anim;
    if (b.Timer > 0)
        return;
    NextCrawlerAction(index, b);
}

// Turns a rat one 16th left or right and on to a free direction.
void TurnRat(int32_t index, TBeastRec &b, int32_t turn) {
    b.Moving = 1;
    b.Timer = 40 + Random(40);
    b.Direction += turn;
    b.Direction = PickFreeDirection16(index);
}

// A rat walks in 16 directions by fractions of a point, so ExactX and ExactY hold its true place
// and X and Y are their whole parts. Both pairs have to be changed together.
void RatSubStep(int32_t index, TBeastRec &b) {
    b.Timer -= 1;
    if (b.Moving) {
        const int32_t d = Mod(b.Direction, 16);
        const float nx = b.ExactX + DirCos[d], ny = b.ExactY + DirSin[d];
        const int32_t ix = static_cast<int32_t>(nx), iy = static_cast<int32_t>(ny);
        if (BeastCanStand(ix, iy, b.Floor)) {
            b.ExactX = nx;
            b.ExactY = ny;
            b.X = ix;
            b.Y = iy;
            b.Timer -= 1;
            b.Anim = (b.Anim + 1) % 2;
        } else {
            // A blocked rat rests with its new direction already chosen, and acts again when the
            // pause ends.
            b.Timer = 50 + Random(50);
            b.Moving = 0;
            b.Attacking = 0;
            b.Direction = PickFreeDirection16(index);
        }
    }
    if (b.Attacking) {
        if (LeapSubStep(b, 16)) {
            b.Moving = 1;
            // Heads roughly back the way it came, 8 of 16 being the opposite direction. The Mod
            // below repairs a direction of -1.
            b.Direction = Mod(b.Direction + 8 + Random(3), 16);
            b.Timer = 70 + Random(40);
            b.Direction -= 1;
        } else {
            // Keeps the exact place in line with the leap; otherwise the first step after landing
            // would jump back to where the leap began.
            b.ExactX = static_cast<float>(b.X);
            b.ExactY = static_cast<float>(b.Y);
        }
    }
    b.Direction = Mod(b.Direction, 16);
    if (!b.Attacking)
        b.Z = 0;
    // Two pictures per direction, from 94 up to 94 + 2 * 15 + 1 = 125.
    b.Frame = 94 + 2 * b.Direction + b.Anim;
    if (b.Timer > 0)
        return;
    // Targets are searched for just when the draw gives 1, so most decisions skip the reach tests.
    const int16_t t = Random(13) == 1 ? BeastPickTarget(index) : -1;
    if (t >= 0) {
        StartLeap(b, t, BeastSoundRat);
        return;
    }
    TurnRat(index, b, Random(2) == 0 ? -1 : 1);
}

// The mote's drift: when one leg is done the next starts from its end, the heading turning by up to
// 50 degrees either way.
void MoteStep(TMoteDrift &m) {
    m.Time += 1;
    // A zero Period would never use up Time, so the loop is not entered then. The old Period is
    // subtracted before a new one is drawn.
    while (m.Time >= m.Period && m.Period > 0) {
        m.Time -= m.Period;
        m.Period = 60 + Random(40);
        m.FromX = m.ToX;
        m.FromY = m.ToY;
        m.FromHeight = m.ToHeight;
        m.Angle += static_cast<float>(Random(100) - 50);
        if (m.Angle < 0)
            m.Angle += 360;
        else if (m.Angle > 360)
            m.Angle -= 360;
        const int32_t s = 5 + Random(10);
        // ToX and ToY still hold the old end here, so the new leg is added onto the point where
        // the last one finished.
        m.ToX += static_cast<int32_t>(std::nearbyint(s * std::cos(m.Angle * Degree)));
        m.ToY += static_cast<int32_t>(std::nearbyint(s * std::sin(m.Angle * Degree)));
        m.ToHeight = 45 + Random(10);
    }
}

// The distance is meaningful to the caller when this returns true. The cheap state and range tests
// come first, and the line and landing place are checked last for a player 20 to 80 away.
bool ReachableTarget(const TBeastRec &b, const TPlayerRec &p, float &distance) {
    if (p.Floor != b.Floor || (p.HeroClass == HeroSkeleton && p.RunningOn) || p.TurboTime >= 1 || p.IsOut ||
        p.Teleporting || (p.HeroClass == HeroMagician && p.SpecialActive))
        return false;
    const float dx = static_cast<float>(p.X - b.X), dy = static_cast<float>(p.Y - b.Y);
    distance = std::sqrt(dx * dx + dy * dy);
    if (distance < 20.0f || distance > 80.0f)
        return false;
    return !BeastLineBlocked(b.Floor, b.X, b.Y, p.Floor, p.X, p.Y) && BeastCanStand(p.X, p.Y, b.Floor);
}

} // namespace

void UpdateBeasts() {
    SetErrSite(5240);
    // The count is taken once, so beasts added during the pass wait for the next one. Each beast
    // uses up all its ticks before the next beast moves.
    const int32_t count = static_cast<int32_t>(Beasts.size());
    for (int32_t i = 0; i < count; ++i)
        for (int32_t k = 0; k < FrameTicks; ++k)
            BeastThink(i);
}

void BeastThink(int32_t Index) {
    SetErrSite(5241);
    if (Index < 0 || static_cast<size_t>(Index) >= Beasts.size())
        return;
    // The reference stays in use through all sub-steps, so nothing called from them may resize
    // Beasts.
    TBeastRec &b = Beasts[static_cast<size_t>(Index)];
    switch (b.Kind) {
    case BeastSpider:
    case BeastScorpion: {
        for (int32_t n = TakeSubSteps(b); n > 0; --n)
            CrawlerSubStep(Index, b);
        // The scorpion's frame is set after the sub-steps, when a veer may have left the direction
        // at -1, hence the Mod first. Its pictures follow the spider's, in frames 40 to 79.
        if (b.Kind == BeastScorpion) {
            b.Direction = Mod(b.Direction, 8);
            b.Frame = 40 + 8 * MirrorColumn(b.Direction) + b.Anim;
        }
        break;
    }
    case BeastRat:
        for (int32_t n = TakeSubSteps(b); n > 0; --n)
            RatSubStep(Index, b);
        break;
    case BeastMote:
        if (b.Mote)
            MoteStep(*b.Mote);
        break;
    case BeastSnake:
        SnakeThink(Index);
        break;
    case BeastGhost:
        GhostThink(Index);
        break;
    case BeastBat:
        BatThink(Index);
        break;
    case BeastFrog:
        FrogThink(Index);
        break;
    default:
        break;
    }
}

// Returns the first reachable player found from a random start, not the nearest one, or -1. On
// success it also stores the leap's length in AttackTime.
int16_t BeastPickTarget(int32_t Index) {
    SetErrSite(5242);
    if (Index < 0 || static_cast<size_t>(Index) >= Beasts.size())
        return -1;
    TBeastRec &b = Beasts[static_cast<size_t>(Index)];
    const int32_t count = PlayersInGame();
    const int32_t start = Random(PlayerCount);
    for (int32_t k = 0; k < count; ++k) {
        // Wraps the start into the players in the game. With no players the loop body never runs,
        // so there is no division by zero.
        const int32_t i = (start + k) % count;
        float d = 0;
        if (!ReachableTarget(b, PlayerRecords[i], d))
            continue;
        const int32_t whole = static_cast<int32_t>(d);
        // At a distance of 50 a scorpion leaps for 50 / 10 + 1 = 6 sub-steps, another beast for 56
        // / 5 = 11.
        b.AttackTime = b.Kind == BeastScorpion ? whole / 10 + 1 : (whole + 6) / 5;
        return static_cast<int16_t>(i);
    }
    return -1;
}

void MakeBeastPlan(int32_t Index) {
    SetErrSite(5243);
    if (Index < 0 || static_cast<size_t>(Index) >= Beasts.size())
        return;
    TBeastRec &b = Beasts[static_cast<size_t>(Index)];
    // The plan is played downwards from slot 6, so this slot just gives the first pass of the loop
    // a neighbour that is not a leap.
    b.Plan[7] = ActionVeer;
    for (int32_t i = 6; i >= 0; --i) {
        // Slot i is played right after slot i + 1, so a leap is followed by turning away. A leap
        // in slot 0 ends its plan and has no such follower.
        if (b.Plan[i + 1] == ActionLeap) {
            b.Plan[i] = ActionTurnAway;
            continue;
        }
        if (Random(3) == 1)
            b.Plan[i] = Random(2) == 1 ? ActionLeap : ActionStop;
        else
            b.Plan[i] = static_cast<uint8_t>(ActionTurnLeft + Random(2));
    }
    b.PlanIndex = 7;
}

// Keeps the current direction if the next point that way can be stood on, otherwise takes the
// first free one from a random start. With none free the direction stays as it was. The choice is
// returned and not stored, so the caller must assign it.
int32_t PickFreeDirection8(int32_t Index) {
    SetErrSite(5244);
    if (Index < 0 || static_cast<size_t>(Index) >= Beasts.size())
        return 0;
    TBeastRec &b = Beasts[static_cast<size_t>(Index)];
    b.Direction = Mod(b.Direction, 8);
    const auto free = [&b](int32_t d) {
        return BeastCanStand(b.X + DirStepX[d], b.Y + DirStepY[d], b.Floor);
    };
    if (free(b.Direction))
        return b.Direction;
    bool standable[8];
    for (int32_t d = 0; d < 8; ++d)
        standable[d] = free(d);
    const int32_t start = Random(8);
    for (int32_t k = 0; k < 8; ++k)
        if (standable[(start + k) % 8])
            return (start + k) % 8;
    return b.Direction;
}

int32_t PickFreeDirection16(int32_t Index) {
    SetErrSite(5245);
    if (Index < 0 || static_cast<size_t>(Index) >= Beasts.size())
        return 0;
    TBeastRec &b = Beasts[static_cast<size_t>(Index)];
    b.Direction = Mod(b.Direction, 16);
    const auto free = [&b](int32_t d) {
        // Truncates the same sums as the rat's own step, so a direction found free here is judged
        // by the same point when the rat walks.
        return BeastCanStand(static_cast<int32_t>(b.ExactX + DirCos[d]),
                             static_cast<int32_t>(b.ExactY + DirSin[d]), b.Floor);
    };
    if (free(b.Direction))
        return b.Direction;
    bool standable[16];
    for (int32_t d = 0; d < 16; ++d)
        standable[d] = free(d);
    const int32_t start = Random(16);
    for (int32_t k = 0; k < 16; ++k)
        if (standable[(start + k) % 16])
            return (start + k) % 16;
    return b.Direction;
}

// Gives the beast its first drift leg, starting where it stands. The record owns the drift, and
// BeastThink leaves a mote without one alone.
void InitMoteDrift(TBeastRec &Beast) {
    auto m = std::make_unique<TMoteDrift>();
    m->FromX = Beast.X;
    m->FromY = Beast.Y;
    m->FromHeight = 50;
    m->Angle = static_cast<float>(Random(360));
    const int32_t s = 5 + Random(10);
    m->ToX = Beast.X + static_cast<int32_t>(std::nearbyint(s * std::cos(m->Angle * Degree)));
    m->ToY = Beast.Y + static_cast<int32_t>(std::nearbyint(s * std::sin(m->Angle * Degree)));
    m->ToHeight = 40 + Random(10);
    m->Time = 0;
    // Must be above zero, or MoteStep would never begin another leg.
    m->Period = 60;
    Beast.Mote = std::move(m);
}
