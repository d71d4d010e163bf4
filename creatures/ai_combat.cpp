/*
 * Decides for a computer player whether to run, lay a bomb, strike or use the hero's skill. The
 * four step routines read the goal and flags in the player's AiState, turn down whatever the
 * moment forbids, and then start the action through shared routines such as AddBomb, HandleFight
 * and UseSpecialAbility. Difficulty enters through AiSkipS, which idles Easy and Medium players
 * for part of each AiCycle period, and through the aim error in AiStrike. The skills differ by
 * hero, so AiSpecialStep picks a helper, which prepares flags, target or facing before the ability
 * call.
 */
#include "creatures/ai_combat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/fights.h"
#include "core/game_state.h"
#include "core/hero_skills.h"
#include "core/players.h"
#include "core/random.h"
#include "creatures/ai_decisions.h"
#include "creatures/ai_driver.h"
#include "creatures/ai_queries.h"
#include "creatures/beasts.h"
#include "creatures/cast_beasts.h"
#include "creatures/walk_space.h"
#include "data/map_data.h"
#include "world/bombs.h"
#include "world/map_objects.h"
#include "world/traps.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr float BombCost = 5.0f;
constexpr float SkillCost = 3.0f; // the Stone Golem's and the Knight's skill price, as the AI judges it
constexpr int16_t TurboSteps = 100;
// Steps between deciding to strike and the blow landing: the fight's length less its hit frame, less 5;
// the same 3 steps for every hero.
constexpr int32_t StrikeLead = 3;
constexpr int32_t GhostKind = 5;
// Half the side of the square round a flame that counts as fire: 20 units away on both axes still
// burns, 21 on either does not.
constexpr int32_t BombFireReach = 20;

bool KnockedBack(const TPlayerRec &p) {
    return p.KnockBack != 0;
}

// Another player the computer player may aim at: on its floor, in play and seen.
bool Opponent(int32_t self, int32_t j) {
    if (j == self)
        return false;
    const TPlayerRec &o = PlayerRecords[j];
    return PlayerPresent(o) && o.Floor == PlayerRecords[self].Floor && !AiHidden(o);
}

// Direction 0..15 (0 up, clockwise) from a vector, each sixteenth centred on its direction.
int32_t Direction16Toward(double dx, double dy) {
    const double degrees = std::atan2(dy, dx) * 180.0 / Pi;
    int32_t d = static_cast<int32_t>(std::trunc((degrees + 90.0 - 11.25) / 22.5)) % 16;
    if (d < 0)
        d += 16;
    return d;
}

// The first other player a Stone Golem or a Knight may aim its skill at, between MinDistance and
// MaxDistance, with a free line of flight to it and around it; -1 when there is none.
int32_t SkillTarget(int32_t self, int32_t minDistance, int32_t maxDistance) {
    const TPlayerRec &p = PlayerRecords[self];
    for (int32_t j = 0; j < PlayersInGame(); ++j) {
        if (j == self)
            continue;
        const TPlayerRec &o = PlayerRecords[j];
        if (!PlayerPresent(o) || o.TurboTime > 0 || o.Floor != p.Floor)
            continue;
        if (o.HeroClass == AiHeroMagician && (o.SpecialActive || p.SpecialActive))
            continue;
        const double d = std::hypot(static_cast<double>(o.X - p.X), static_cast<double>(o.Y - p.Y));
        if (d < minDistance || d > maxDistance)
            continue;
        // The line is tested to the target's centre and to four points 10 units beside it, so one
        // clear line past a corner is not enough.
        static const int32_t around[5][2] = {{0, 0}, {10, 0}, {-10, 0}, {0, 10}, {0, -10}};
        bool free = true;
        for (const auto &a : around)
            free = free && !SegmentHitsQuads2(static_cast<int16_t>(p.Floor), static_cast<int16_t>(p.X),
                                              static_cast<int16_t>(p.Y), static_cast<int16_t>(o.X + a[0]),
                                              static_cast<int16_t>(o.Y + a[1]));
        if (free)
            return j;
    }
    return -1;
}

// SpecialHeld is cleared on every step and set again only while the reasons to cast last, so a
// cast in progress is kept up step by step. An Easy player does not cast before AiCycle 800, a
// Medium one before 400.
void SpecialBeastMaster(int32_t i, TPlayerRec &p) {
    p.SpecialHeld = 0;
    const int16_t mode = p.AiState.AiGoal.Mode;
    if (p.UsingContainer || mode == AiModeRefillMana || mode == AiModePickUp || p.TurboTime >= 21)
        return;
    if ((p.AiDifficulty == AiEasy && p.AiCycle < 800) || (p.AiDifficulty == AiMedium && p.AiCycle < 400))
        return;
    const bool calm = !KnockedBack(p) && p.Mana > 40 && !DangerAt(p.X, p.Y, p.Floor);
    if (!p.Attacking) {
        // Starting asks for more room than going on: 250 units clear to begin, 200 to hold, so a
        // player on the border does not break off a cast just begun. With seven cast beasts
        // already counted no new cast starts.
        if (calm && !FindPointOfInterest(static_cast<uint16_t>(i)) &&
            !PlayerNear(p.Floor, p.X, p.Y, 250, i) && CountCastBeasts(static_cast<int16_t>(i)) < 7) {
            p.SpecialHeld = 1;
            UseSpecialAbility(p);
        }
    } else if (p.CastTime > 0 && calm && !PlayerNear(p.Floor, p.X, p.Y, 200, i)) {
        p.SpecialHeld = 1; // the cast is held on
    }
}

// Looks again only every 150 steps or more; between looks, and on skipped ones, the present state
// stays as it is.
void SpecialMagician(int32_t i, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    ai.MagicianTimer = static_cast<int16_t>(ai.MagicianTimer - 1);
    if (ai.MagicianTimer > 0)
        return;
    ai.MagicianTimer = static_cast<int16_t>(150 + Random(50));
    if (AiSkipS(i, 500, 300, 150))
        return;
    bool hide = false;
    if (AnyPlayerInView(i) && ai.AiGoal.Mode == AiModeContainer && ai.AiGoal.Aux == AiUseHide)
        hide = true;
    if (!hide && p.InventoryCount > 0) {
        for (int32_t j = 0; j < PlayersInGame() && !hide; ++j) {
            if (j == i || !PlayerInView(j, i))
                continue;
            const float d = PlayerWalkDistance(i, j);
            // A negative distance counts as near, so such a player also makes the Magician hide.
            hide = d < 0.0f || d < 300.0f;
        }
    }
    p.SpecialHeld = hide ? 1 : 0;
    if (p.SpecialHeld != p.SpecialActive)
        UseSpecialAbility(p);
}

// The ability call at the end is made with SpecialHeld at 0 as well, so a goal that no longer
// needs the skill passes the release on; the early returns clear the flag without a call.
void SpecialSkeleton(int32_t i, TPlayerRec &p) {
    p.SpecialHeld = 0;
    if (p.Attacking || KnockedBack(p) || p.UsingContainer || p.Mana <= 30 || AiSkipS(i, 500, 300, 150))
        return;
    const TAiGoal &g = p.AiState.AiGoal;
    if (g.Mode == AiModePickUp || g.Mode == AiModeChaseCarrier ||
        (g.Mode == AiModeContainer && g.Aux != AiUseHide && p.InventoryCount == 0) ||
        (p.InventoryCount > 0 && PlayerNearInLine(p.Floor, p.X, p.Y, 120, i)))
        p.SpecialHeld = 1;
    UseSpecialAbility(p);
}

void SpecialFogWoman(int32_t i, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    ai.FogTimer = static_cast<int16_t>(ai.FogTimer - 1);
    if (ai.FogTimer > 0)
        return;
    ai.FogTimer = static_cast<int16_t>(25 + Random(20));
    if (p.Attacking || FindPointOfInterest(static_cast<uint16_t>(i)) || AiSkipS(i, 500, 300, 150))
        return;
    const int16_t mode = ai.AiGoal.Mode;
    const bool pressed = (mode == AiModeRefillMana || mode == AiModePickUp || mode == AiModeContainer) &&
                         PlayerNearInLine(p.Floor, p.X, p.Y, 50, i);
    const bool flee = pressed || AiInBombFire(i);
    if (flee && !p.SpecialPowerOn) {
        p.SpecialHeld = 1;
        // SpecialPress is raised for this one call and dropped at once, so it stands for a single
        // press.
        p.SpecialPress = 1;
        UseSpecialAbility(p);
        p.SpecialPress = 0;
    } else if (!flee && p.SpecialPowerOn) {
        p.SpecialHeld = 0;
        p.SpecialPress = 0;
        UseSpecialAbility(p);
    }
}

// What the Stone Golem and the Knight both need before their skill.
bool ReadyForSkill(int32_t i, const TPlayerRec &p, int16_t cooldown) {
    return cooldown < 1 && p.TurboTime < 21 && !p.UsingContainer && !p.Attacking && !KnockedBack(p) &&
           p.Mana > SkillCost && !FindPointOfInterest(static_cast<uint16_t>(i)) &&
           !DangerAt(p.X, p.Y, p.Floor);
}

void SpecialGolem(int32_t i, TPlayerRec &p) {
    const int16_t mode = p.AiState.AiGoal.Mode;
    if (!ReadyForSkill(i, p, p.ThrowRecharge) || mode == AiModePickUp)
        return;
    if (mode == AiModeRefillMana && !PlayerNearRoute(i, 200))
        return;
    if (AiSkipS(i, 500, 300, 150) || PlayerNear(p.Floor, p.X, p.Y, 100, i))
        return;
    const int32_t target = SkillTarget(i, 80, 180);
    if (target < 0)
        return;
    p.PointerMap[0] = static_cast<int16_t>(PlayerRecords[target].X);
    p.PointerMap[1] = static_cast<int16_t>(PlayerRecords[target].Y);
    p.AiState.GolemTarget = static_cast<uint16_t>(target);
    UseSpecialAbility(p);
}

void SpecialKnight(int32_t i, TPlayerRec &p) {
    if (!ReadyForSkill(i, p, p.RingRecharge) || PlayerNear(p.Floor, p.X, p.Y, 100, i) ||
        !PlayerNearRoute(i, 200) || p.AiState.AiGoal.Mode == AiModePickUp || AiSkipS(i, 500, 300, 150))
        return;
    const int32_t target = SkillTarget(i, 50, 180);
    if (target < 0)
        return;
    const TPlayerRec &o = PlayerRecords[target];
    const int32_t d = Direction16Toward(o.X - p.X, o.Y - p.Y);
    p.FacingDir16 = d;
    p.FacingAngle = static_cast<float>(d * 22.5);
    UseSpecialAbility(p);
}

} // namespace

// With a period of 500 and limits 300 and 150, an Easy player acts in the last 200 of each 500
// cycles and a Medium one in the last 350. An unknown player is not skipped, so callers test the
// record themselves.
bool AiSkipS(int32_t Player, int32_t Period, int32_t EasyBelow, int32_t MediumBelow) {
    // The gate's other face: where an Easy or Medium player would pass gate M it idles instead.
    const TPlayerRec *p = PlayerRecordAt(Player);
    return p != nullptr && p->AiDifficulty != AiHard && AiGateM(Player, Period, EasyBelow, MediumBelow);
}

bool AiInBombFire(int32_t Player) {
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return false;
    for (const TBomb &b : Bombs) {
        // A bomb whose fuse still runs has no fire yet, so its flames are not looked at.
        if (b.Fuse > 0 || b.Floor != p->Floor)
            continue;
        for (const TBombFlame &f : b.Flames)
            if (std::abs(f.FX - p->X) <= BombFireReach && std::abs(f.FY - p->Y) <= BombFireReach)
                return true;
    }
    return false;
}

// Does not extend a turbo: while TurboTime is above 0 the call does nothing, so callers may ask on
// each step.
void AiUseTurbo(int32_t Player) {
    TPlayerRec *p = AiPlayer(Player);
    if (p == nullptr || p->Attacking || p->AiState.StepRefused || p->TurboTime > 0 ||
        FindPointOfInterest(static_cast<uint16_t>(Player)))
        return;
    p->TurboTime = TurboSteps;
}

void AiTurboStep(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    const TAiState &ai = p.AiState;
    if (!PlayerPresent(p) || p.Attacking || ai.StepRefused || p.UsingContainer || p.Mana < 15)
        return;
    if (ai.AiGoal.Mode == AiModeEvade && AiInBombFire(Player))
        return;
    if (AiSkipS(Player, 200, 120, 60))
        return;
    uint16_t trap = 0;
    bool run = false;
    // Harm from the world overrides the rest: for the Fog Woman in bomb fire it even decides
    // against running, and trap and goal are not looked at.
    if (ai.HurtByWorld)
        run = !(p.HeroClass == AiHeroFogWoman && AiInBombFire(Player));
    else if (FindTrapAt(p.Floor, p.X, p.Y, trap) && AnyPlayerInView(Player) && p.MagnetOwner < 255)
        run = true;
    else {
        const TAiGoal &g = ai.AiGoal;
        const bool skeleton = p.HeroClass == AiHeroSkeletonWarrior;
        // Target 0 marks a bag, 1 a boost (DecidePickUp sets it); only a bag is run for, and not
        // by the Skeleton Warrior.
        if (g.Mode == AiModePickUp)
            run = g.Target == 0 && !skeleton;
        else if (g.Mode == AiModeContainer && g.Aux == AiUseTakeBack && !skeleton) {
            const int32_t c = p.PendingUseIndex;
            if (c < ContainersInMap() && Containers[c].Floor == p.Floor) {
                const int32_t dx = std::abs(Containers[c].X - p.X), dy = std::abs(Containers[c].Y - p.Y);
                // Both axes must lie strictly between 200 and 500: dx 300 with dy 150 does not
                // start a run.
                run = dx > 200 && dx < 500 && dy > 200 && dy < 500;
            }
        } else if (g.Mode == AiModeTrapSwitch)
            run = AiGateM(Player, 200, 80, 130) && SwitchWouldHurt(g.Target, Player);
    }
    if (run)
        AiUseTurbo(Player);
}

bool AiLayBomb(int32_t Index) {
    TPlayerRec *p = AiPlayer(Index);
    // Exactly 5 mana is not enough, since the price must leave something over; mana is taken only
    // after both tests have passed.
    if (p == nullptr || !CanPlaceHeroObject(HeroObjectBomb, p->Floor, p->X, p->Y) || p->Mana <= BombCost)
        return false;
    p->Mana -= BombCost;
    AddBomb(p->Floor, static_cast<int16_t>(p->X), static_cast<int16_t>(p->Y),
            static_cast<int16_t>(p->GroundHeight), static_cast<int16_t>(Index));
    return true;
}

void AiBombStep(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    TAiState &ai = p.AiState;
    // The cool-down counts on every step, before the refusals, so it runs out even while the
    // player cannot lay bombs.
    ai.BombCooldown = static_cast<int16_t>(std::max(ai.BombCooldown - 1, 0));
    if (ai.BombCooldown >= 1 || ai.StepRefused || p.Mana < 10 || !p.Moving || p.InWater || p.Teleporting ||
        p.UsingContainer || p.Attacking || p.IsOut || AiSkipS(Player, 200, 150, 80))
        return;
    for (int32_t j = 0; j < PlayersInGame(); ++j) {
        if (!Opponent(Player, j))
            continue;
        const TPlayerRec &o = PlayerRecords[j];
        if (std::abs(o.X - p.X) >= 200 || std::abs(o.Y - p.Y) >= 200 || FacingDifference(Player, j) >= 90.0f)
            continue;
        int32_t floor = 0, x = 0, y = 0;
        // Looks 50 steps ahead and lays the bomb when the predicted place is under 35 units from
        // here: the other is about to walk to where this player stands now.
        PredictPosition(j, 50, floor, x, y);
        // A player that stands still is not worth a bomb at its feet.
        const double d = (x == o.X && y == o.Y)
                             ? 100.0
                             : std::hypot(static_cast<double>(x - p.X), static_cast<double>(y - p.Y));
        if (d < 35.0) {
            AiLayBomb(Player);
            // The cool-down starts even when AiLayBomb refuses, so a spot that takes no bomb is
            // not tried again for 75 steps.
            ai.BombCooldown = 75;
        }
    }
}

void AiStrike(int32_t Index, int32_t Direction) {
    TPlayerRec *p = AiPlayer(Index);
    if (p == nullptr || p->Attacking || !PlayerPresent(*p))
        return;
    p->Moving = 0;
    // Easy is off by up to two sixteenths either way, 45 degrees, Medium by one, 22.5; Hard
    // strikes where told.
    if (p->AiDifficulty == AiEasy)
        Direction += Random(5) - 2;
    else if (p->AiDifficulty == AiMedium)
        Direction += Random(3) - 1;
    // C++ keeps the sign in %, so 16 is added before the second one: direction 0 with an error of
    // -2 gives -2, then 14.
    Direction = ((Direction % 16) + 16) % 16;
    p->FacingDir16 = Direction;
    p->FacingAngle = static_cast<float>(Direction * 22.5);
    HandleFight(static_cast<uint16_t>(Index));
}

// Looks at other players first and at ghosts only when no blow was struck; the first target found
// ends the step, so at most one blow starts.
void AiFightStep(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    const TAiState &ai = p.AiState;
    if (p.Attacking || !PlayerPresent(p) || (p.KnockBack && !p.KnockFightAllowed) || ai.HurtByWorld ||
        DangerAt(p.X, p.Y, p.Floor))
        return;
    if (ai.AiGoal.Mode == AiModeRefillMana && !PlayerNearRoute(Player, 100))
        return;
    if (p.HeroClass == AiHeroFogWoman && p.SpecialPowerOn)
        return;
    // A loaded Skeleton Warrior avoids fights away from a mana point, except when its goal is
    // itself a chase or fighting back.
    if (p.HeroClass == AiHeroSkeletonWarrior && p.InventoryCount > 0 && !NearManaPoint(Player, 180) &&
        ai.AiGoal.Mode != AiModeChaseCarrier && ai.AiGoal.Mode != AiModeFightBack)
        return;
    for (int32_t j = 0; j < PlayersInGame(); ++j) {
        if (!Opponent(Player, j))
            continue;
        const TPlayerRec &o = PlayerRecords[j];
        if (std::abs(o.X - p.X) > 150 || std::abs(o.Y - p.Y) > 150)
            continue;
        int32_t floor = 0, x = 0, y = 0, direction = 0;
        // Aims at where the other will be when the blow lands, StrikeLead steps on, not at where
        // it stands now.
        PredictPosition(j, StrikeLead, floor, x, y);
        if (FindStrikeDirection(Player, x, y, direction)) {
            AiStrike(Player, direction);
            return;
        }
    }
    if (WorldNumber != 2)
        return;
    for (const TBeastRec &b : Beasts) {
        if (b.Kind != GhostKind || b.TargetPlayer != Player)
            continue;
        const int32_t dx = b.X - p.X, dy = b.Y - p.Y;
        if (std::abs(dx) > 60 || std::abs(dy) > 100 || std::hypot(dx, dy) > 60.0)
            continue;
        AiStrike(Player, Direction16Toward(dx, dy));
        return;
    }
}

void AiSpecialStep(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    switch (p.HeroClass) {
    case AiHeroBeastMaster:
        SpecialBeastMaster(Player, p);
        break;
    case AiHeroMagician:
        SpecialMagician(Player, p);
        break;
    case AiHeroSkeletonWarrior:
        SpecialSkeleton(Player, p);
        break;
    case AiHeroFogWoman:
        SpecialFogWoman(Player, p);
        break;
    case AiHeroStoneGolem:
        SpecialGolem(Player, p);
        break;
    case AiHeroKnight:
        SpecialKnight(Player, p);
        break;
    case AiHeroOrc:
        // The Orc has no timer or skip here: SpecialHeld follows FootstepsTimer and the call is
        // made on each step, so the release reaches it as well as the press.
        p.SpecialHeld = p.AiState.FootstepsTimer > 0 ? 1 : 0;
        UseSpecialAbility(p);
        break;
    default:
        break;
    }
}
