/*
 * Turns the special-ability key and the item slots of the panel into changes on the player
 * records, mana payments and new objects in the world. UseSpecialAbility switches a lasting power
 * or starts a timed animation by setting a countdown and Attacking; StepSkillFrame then advances
 * that countdown one step per call, releases the beast, stone or ring at a fixed count and clears
 * Attacking at zero. UseHeroItems handles the slots of the players in the game, one item after
 * another from the same Mana. The remaining functions decide where objects may lie, give the
 * turbo's speed curve and clear up a player's objects and powers.
 */
#include "core/hero_skills.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/player_movement.h"
#include "core/players.h"
#include "core/random.h"
#include "core/tutorial.h"
#include "creatures/cast_beasts.h"
#include "data/map_data.h"
#include "media/hero_sounds.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "world/bombs.h"
#include "world/fire_traps.h"
#include "world/magic_rings.h"
#include "world/magnets.h"
#include "world/mana_suckers.h"
#include "world/map_objects.h"
#include "world/player_status.h"
#include "world/teleports.h"
#include "world/thrown_stones.h"
#include "world/world_tables.h"

// Read through ItemCost: a bomb costs 5, a fire trap 3, a mana sucker 3, a magnet 10 and a
// teleport pair 10. Buyers must hold more than the price, so exactly 5 mana does not buy a bomb.
const float HeroItemCosts[6] = {5, 0, 3, 3, 10, 10};

namespace {

constexpr int HeroBeastMaster = 1, HeroMagician = 2, HeroSkeletonWarrior = 3, HeroFogWoman = 4,
              HeroStoneGolem = 5, HeroKnight = 6, HeroOrc = 7;
constexpr int SlotTurbo = 0, SlotBomb = 1, SlotFireTrap = 2, SlotManaSucker = 3, SlotMagnet = 4,
              SlotTeleport = 5;
constexpr int16_t TurboSteps = 100;
constexpr int16_t SuckerRepeatSteps = 18;
constexpr int64_t TrapPoolDistance = 150; // fire traps and magnets keep this far from a Mana Pool
constexpr float SkillStepCost = 3.0f;     // a stone, a ring
// The timers count down, so a larger value comes earlier in the animation: a throw starts at 50,
// aims while above 38 and lets go at 28.
constexpr int16_t CastSteps = 100, CastHoldAt = 49, CastBeastEvery = 25;
constexpr int16_t ThrowSteps = 50, ThrowRecharge = 70, ThrowAimUntil = 38, ThrowLeaves = 28;
constexpr int32_t RingSteps = 100, RingRecharge = 130, RingBursts = 70;

int32_t Direction16(int32_t d) {
    // The % operator keeps the sign of a negative operand; adding 16 brings -1 to 15 instead of
    // leaving a negative frame offset.
    return ((d % 16) + 16) % 16;
}

// The price of the item of a panel slot; the bomb's sits before the unused entry.
float ItemCost(int slot) {
    return HeroItemCosts[slot == SlotBomb ? 0 : slot];
}

void Refuse(int32_t player) {
    PlayMessageSound(static_cast<int16_t>(player));
}

// A skill's sound at the hero: map effects heard to 350 units, not positioned for a local player.
void PlaySkillSound(const TPlayerRec &p, int32_t sound, int32_t volume, int32_t frequency) {
    PlaySound3D(sound, SoundClassMapEffect, false, frequency, volume, 45, 350, static_cast<float>(p.X),
                static_cast<float>(p.Y), p.GroundHeight, IsLocalPlayer(p.Index), true, 0, p.Floor);
}

// The tutorial's special-skill lesson counts the uses of the hero's skill.
void CountTutorialSpecial(const TPlayerRec &p) {
    if (InTutorial() && TutorialStep == 15 && p.Index == 0)
        ++SpecialPracticeTime;
}

void CountTutorialItem(int32_t step) {
    if (InTutorial() && TutorialStep == step)
        ++ItemUseCount;
}

// Starts a busy skill animation: the hero stops and leaves any container.
void StartSkillAnimation(TPlayerRec &p) {
    // Attacking locks out another cast, throw or ring until the step function of the skill has
    // counted its timer to zero. The caller must therefore set that timer too: without it
    // StepSkillFrame never reaches the code that clears the flag.
    p.Attacking = 1;
    p.UsingContainer = 0;
    p.Moving = 0;
}

void StepCast(uint16_t player, TPlayerRec &p, int32_t d) {
    // Nine frames per direction, played forwards, held and played back. CastTime 100 gives f = 0,
    // CastTime 50 gives 12, which folds to 12 and is capped at 8, and CastTime 1 gives 24, which
    // folds back to 0.
    int32_t f = 24 - p.CastTime * 25 / 101;
    if (f > 8)
        f = 24 - f;
    p.AnimFrame = 500 + 9 * d + std::min(f, 8);
    p.CastTime = static_cast<int16_t>(p.CastTime - 1);
    // Reached on the 51st step. Setting the timer back to 50 makes the next step arrive here
    // again, which is the whole holding mechanism.
    if (p.CastTime == CastHoldAt) {
        // The cast holds while the key is held, one beast every 25 steps up to seven.
        if (p.SpecialHeld && CountCastBeasts(player) < CastBeastLimit)
            p.CastTime = CastHoldAt + 1;
        // CastCount is 0 on the first arrival, so even a short tap yields one beast; while held,
        // the next follow at counts 25, 50 and so on. Mana is paid per beast here, not when the
        // key is pressed.
        if (p.CastCount % CastBeastEvery == 0) {
            p.Mana -= HeroSpecialCosts[HeroBeastMaster];
            CastBeast(player);
        }
        p.CastCount = static_cast<int16_t>(p.CastCount + 1);
    }
    if (p.CastTime <= 0) {
        p.CastTime = 0;
        p.Attacking = 0;
    }
}

void AimThrow(TPlayerRec &p) {
    if (p.IsComputer) {
        const int32_t target = p.AiState.GolemTarget;
        // Without a valid target the aim set by UseSpecialAbility stays in place.
        if (PlayerIndexInGame(target)) {
            // Beyond the target, so that the stones roll through it.
            const TPlayerRec &t = PlayerRecords[target];
            // With the hero at X 100 and the target at X 200 the aim is X 240. The target's ground
            // height is taken off Y only.
            p.ThrowTarget[0] = p.X + static_cast<int32_t>(1.4 * (t.X - p.X));
            p.ThrowTarget[1] = p.Y + static_cast<int32_t>(1.4 * (t.Y - p.Y)) - t.GroundHeight;
            p.PointerMap[0] = static_cast<int16_t>(p.ThrowTarget[0]);
            p.PointerMap[1] = static_cast<int16_t>(p.ThrowTarget[1]);
        }
    } else if (p.MouseControl) {
        p.ThrowTarget[0] = p.PointerMap[0];
        p.ThrowTarget[1] = p.PointerMap[1];
    } else {
        // Holding the key throws farther.
        if (p.SpecialHeld)
            p.ThrowRange += 3.6842f;
        // The range starts at 60 and can grow in each of the 12 aiming steps, to about 104 when
        // the key is held throughout.
        p.ThrowTarget[0] = p.X + static_cast<int32_t>(p.ThrowRange * p.FacingVector[0]);
        p.ThrowTarget[1] = p.Y + static_cast<int32_t>(p.ThrowRange * p.FacingVector[1]);
    }
    // The facing is renewed on each aiming step. The caller took d before this, so the new
    // direction shows in AnimFrame on a later step at the earliest.
    p.FacingDir16 = DirectionTowardPointer(p);
}

void StepThrow(uint16_t player, TPlayerRec &p, int32_t d) {
    // Thirteen frames per direction, played once: ThrowTime 50 gives frame 0 and ThrowTime 1 gives
    // frame 12.
    p.AnimFrame = 500 + 13 * d + (12 - p.ThrowTime * 13 / 51);
    if (p.ThrowTime > ThrowAimUntil)
        AimThrow(p);
    // Tested before the countdown, so the stone leaves on the 23rd step, with the target fixed
    // since ThrowTime 39. The mana is taken here; the key press only checked that there was
    // enough.
    if (p.ThrowTime == ThrowLeaves) {
        LaunchProjectile(p.X, p.Y, p.Floor, Direction16(p.FacingDir16), p.ThrowTarget[0], p.ThrowTarget[1],
                         player);
        p.Mana -= SkillStepCost;
    }
    p.ThrowTime = static_cast<int16_t>(p.ThrowTime - 1);
    if (p.ThrowTime <= 0) {
        p.ThrowTime = 0;
        p.Attacking = 0;
    }
}

void StepRing(uint16_t player, TPlayerRec &p, int32_t d) {
    // Five frames per direction, forwards, held and back: RingTime 100 gives 0, the middle is
    // capped at 4, and RingTime 1 gives 22, which folds to 0.
    int32_t f = 22 - p.RingTime * 23 / 101;
    if (f > 4)
        f = 22 - f;
    p.AnimFrame = 500 + 5 * d + std::min(f, 4);
    p.RingTime -= 1;
    // Tested after the countdown, so the burst comes on the 30th step. Its mana was already paid
    // on the key press.
    if (p.RingTime == RingBursts)
        AddParticleBurst(static_cast<int16_t>(player), p.Floor, p.X, p.Y,
                         static_cast<uint16_t>(p.GroundHeight), static_cast<uint16_t>(d));
    if (p.RingTime <= 0) {
        p.RingTime = 0;
        p.Attacking = 0;
    }
}

// The Stone Golem and the Knight pay with more than 3 mana, and not on a Mana Pool.
bool CanPaySkill(const TPlayerRec &p) {
    // Strictly more than the cost: a hero with exactly 3 mana is refused.
    return p.Mana > SkillStepCost && !FindPointOfInterest(p.Index);
}

void UseTurbo(int32_t i, TPlayerRec &p) {
    // A press while the turbo still runs is ignored without a sound and does not extend it. No
    // mana is charged.
    if (!p.SlotPressed[SlotTurbo] || !TutorialItemAllowed(SlotTurbo) || p.TurboTime >= 1)
        return;
    p.TurboTime = TurboSteps;
    FlashPanelSlot(static_cast<int8_t>(i), SlotTurbo);
    if (InTutorial())
        TurboUsed = 1;
}

// A bomb or a fire trap: laid at the hero's feet when the place allows it and the mana suffices.
void UseLaidItem(int32_t i, TPlayerRec &p, int slot, int32_t kind) {
    if (!p.SlotPressed[slot] || !TutorialItemAllowed(slot))
        return;
    const float cost = ItemCost(slot);
    // Place and price are both checked before anything changes, so a refusal costs nothing.
    if (!CanPlaceHeroObject(kind, p.Floor, p.X, p.Y) || p.Mana <= cost) {
        Refuse(i);
        return;
    }
    FlashPanelSlot(static_cast<int8_t>(i), static_cast<int8_t>(slot));
    p.Mana -= cost;
    if (kind == HeroObjectBomb) {
        AddBomb(p.Floor, static_cast<int16_t>(p.X), static_cast<int16_t>(p.Y),
                static_cast<int16_t>(p.GroundHeight), static_cast<int16_t>(i));
        CountTutorialItem(18);
    } else {
        AddFireTrap(static_cast<int16_t>(i), p.Floor, static_cast<int16_t>(p.X), static_cast<int16_t>(p.Y));
        CountTutorialItem(19);
    }
}

// Mana suckers go into the container the hero stands at: one on the press, one more every 18 steps of
// holding the key.
void UseManaSucker(int32_t i, TPlayerRec &p) {
    const bool allowed = TutorialItemAllowed(SlotManaSucker);
    if (p.SlotHeld[SlotManaSucker] && allowed)
        p.SuckerRepeat = static_cast<int16_t>(std::min<int32_t>(p.SuckerRepeat + FrameTicks, INT16_MAX));
    else
        p.SuckerRepeat = 0;
    const bool press = p.SlotPressed[SlotManaSucker] && allowed;
    if (!press && p.SuckerRepeat < SuckerRepeatSteps)
        return;
    // The remainder carries over to keep the pace even: with 5 steps per call the counter reaches
    // 20 and goes on from 2. On a fresh press the difference is negative and becomes 0, so the
    // wait for the next sucker starts there.
    p.SuckerRepeat = static_cast<int16_t>(std::max(p.SuckerRepeat - SuckerRepeatSteps, 0));
    const float cost = ItemCost(SlotManaSucker);
    // AddManaSucker stands last because it has an effect; it runs only once the mana and the
    // container have been checked.
    const bool added = p.Mana > cost && p.UsingContainer && p.ActiveUseKind == 1 &&
                       AddManaSucker(static_cast<int16_t>(i), p.ActiveUseIndex);
    if (!added) {
        // Only the press itself is answered with a refusal; otherwise a held key would repeat the
        // sound every 18 steps.
        if (press)
            Refuse(i);
        return;
    }
    FlashPanelSlot(static_cast<int8_t>(i), SlotManaSucker);
    p.Mana -= cost;
    AddManaSuckerFlight(static_cast<int16_t>(i));
    CountTutorialItem(20);
}

void UseMagnet(int32_t i, TPlayerRec &p) {
    const int16_t owner = static_cast<int16_t>(i), x = static_cast<int16_t>(p.X),
                  y = static_cast<int16_t>(p.Y), height = static_cast<int16_t>(p.GroundHeight);
    if (p.SlotPressed[SlotMagnet] && TutorialItemAllowed(SlotMagnet)) {
        const float cost = ItemCost(SlotMagnet);
        if (!CanPlaceHeroObject(HeroObjectMagnet, p.Floor, p.X, p.Y) || p.Mana <= cost) {
            Refuse(i);
            return;
        }
        FlashPanelSlot(static_cast<int8_t>(i), SlotMagnet);
        p.Mana -= cost;
        AddMagnet(owner, p.Floor, x, y, height, 0);
        // Set only after a paid placement. It lets the following calls grow the magnet while the
        // key stays down, without further mana, and is cleared once the key is up.
        p.MagnetHeld = 1;
        if (InTutorial() && TutorialStep == 21)
            TutorialSetStep(22);
    } else if (p.SlotHeld[SlotMagnet] && p.MagnetHeld) {
        AddMagnet(owner, p.Floor, x, y, height, 1); // the held magnet grows
    } else {
        p.MagnetHeld = 0;
    }
}

// The first press lays a teleport's first end and pays for the pair; the next lays the other end.
void UseTeleport(int32_t i, TPlayerRec &p) {
    if (!p.SlotPressed[SlotTeleport] || !TutorialItemAllowed(SlotTeleport))
        return;
    const int16_t x = static_cast<int16_t>(p.X), y = static_cast<int16_t>(p.Y),
                  height = static_cast<int16_t>(p.GroundHeight), owner = static_cast<int16_t>(i);
    // TeleportPlaced remembers across calls that the paid first end is waiting for its partner. If
    // the second end fails, it stays set and the player may try again elsewhere at no cost.
    if (p.TeleportPlaced) {
        // A second end that cannot be laid is refused without a sound.
        if (AddTeleport(x, y, height, p.Floor, owner, 1)) {
            FlashPanelSlot(static_cast<int8_t>(i), SlotTeleport);
            p.TeleportPlaced = 0;
        }
        return;
    }
    const float cost = ItemCost(SlotTeleport);
    if (p.Mana <= cost) {
        Refuse(i);
        return;
    }
    FlashPanelSlot(static_cast<int8_t>(i), SlotTeleport);
    p.Mana -= cost;
    AddTeleport(x, y, height, p.Floor, owner, 0);
    p.TeleportPlaced = 1;
}

bool AnyItemPress(const TPlayerRec &p) {
    return std::any_of(std::begin(p.SlotPressed), std::end(p.SlotPressed), [](uint8_t b) { return b != 0; });
}

} // namespace

void UseSpecialAbility(TPlayerRec &p) {
    SetErrSite(1700);
    const uint16_t i = p.Index;
    const THeroSoundSet &sounds = HeroSoundSet(p.HeroClass);
    switch (p.HeroClass) {
    case HeroBeastMaster:
        if (p.Attacking)
            return;
        // The limit is checked before the animation starts, so a hero with a full set of beasts is
        // not locked into a cast.
        if (CountCastBeasts(i) >= CastBeastLimit) {
            Refuse(i);
            return;
        }
        PlaySkillSound(p, Random(2) ? sounds.Special3 : sounds.Special2, 100, 95 + Random(6));
        p.CastTime = CastSteps;
        p.CastCount = 0;
        StartSkillAnimation(p);
        break;
    case HeroMagician:
        // The power cannot be switched at a Mana Pool in either direction; EndSpecialsAtManaPool
        // ends a running one there.
        if (FindPointOfInterest(i)) {
            Refuse(i);
            return;
        }
        p.SpecialActive = p.SpecialActive ? 0 : 1;
        PlaySkillSound(p, sounds.Magic, 150, p.SpecialActive ? 93 : 100);
        CountTutorialSpecial(p);
        break;
    case HeroSkeletonWarrior:
        // This power follows the key instead of toggling, so the function must also be called when
        // the key is released. The Orc's TracksOn works the same way.
        p.RunningOn = p.SpecialHeld;
        break;
    case HeroFogWoman:
        if (FindPointOfInterest(i)) {
            Refuse(i);
            return;
        }
        p.SpecialPowerOn = p.SpecialPowerOn ? 0 : 1;
        PlaySkillSound(p, p.SpecialPowerOn ? sounds.Magic01 : sounds.Magic02, 100, 95 + Random(6));
        CountTutorialSpecial(p);
        break;
    case HeroStoneGolem:
        if (p.Attacking)
            return;
        if (!CanPaySkill(p)) {
            Refuse(i);
            return;
        }
        // A throw still recharging is ignored silently, unlike one that cannot be paid.
        if (p.ThrowRecharge > 0)
            return;
        p.ThrowTime = ThrowSteps;
        // A starting aim, which AimThrow normally replaces during the first steps.
        p.ThrowTarget[0] = p.PointerMap[0];
        p.ThrowTarget[1] = p.PointerMap[1];
        p.ThrowRange = 60;
        p.ThrowRecharge = ThrowRecharge;
        StartSkillAnimation(p);
        PlaySkillSound(p, sounds.Magic, 100, 95 + Random(6));
        CountTutorialSpecial(p);
        break;
    case HeroKnight:
        if (p.Attacking)
            return;
        if (!CanPaySkill(p)) {
            Refuse(i);
            return;
        }
        p.Mana -= SkillStepCost;
        p.RingRecharge = RingRecharge;
        p.RingTime = RingSteps;
        StartSkillAnimation(p);
        CountTutorialSpecial(p);
        break;
    case HeroOrc:
        // TracksOn still holds the old state here, so the sound plays only when the tracks go on,
        // not on repeated calls with the key down.
        if (p.SpecialHeld && !p.TracksOn)
            PlaySkillSound(p, sounds.Magic, 100, 95 + Random(6));
        p.TracksOn = p.SpecialHeld;
        break;
    default:
        break;
    }
}

// Returns true when a running skill has set AnimFrame in this call, including the call in which
// its timer runs out, and false when no skill animation is active.
bool StepSkillFrame(uint16_t player) {
    SetErrSite(1701);
    TPlayerRec &p = PlayerRecords[player];
    const int32_t d = Direction16(p.FacingDir16);
    if (p.HeroClass == HeroBeastMaster && p.CastTime > 0)
        StepCast(player, p, d);
    else if (p.HeroClass == HeroStoneGolem && p.ThrowTime >= 1)
        StepThrow(player, p, d);
    else if (p.HeroClass == HeroKnight && p.RingTime > 0)
        StepRing(player, p, d);
    else
        return false;
    return true;
}

void UseHeroItems() {
    SetErrSite(1702);
    for (int i = 0; i < PlayersInGame(); ++i) {
        TPlayerRec &p = PlayerRecords[i];
        if (FindPointOfInterest(static_cast<uint16_t>(i))) {
            // At a Mana Pool no item works. One refusal answers the call, however many slots were
            // pressed.
            if (AnyItemPress(p))
                Refuse(i);
            continue;
        }
        if (!PlayerPresent(p))
            continue;
        // An active Magician power blocks the items in the same way.
        if (p.HeroClass == HeroMagician && p.SpecialActive) {
            if (AnyItemPress(p))
                Refuse(i);
            continue;
        }
        // The order matters when several slots are pressed at once, since each item sees the mana
        // left by the one before: with 8 mana a bomb leaves 3, and the fire trap, needing more
        // than 3, is refused.
        UseTurbo(i, p);
        UseLaidItem(i, p, SlotBomb, HeroObjectBomb);
        UseLaidItem(i, p, SlotFireTrap, HeroObjectFireTrap);
        UseManaSucker(i, p);
        UseMagnet(i, p);
        UseTeleport(i, p);
    }
}

bool CanPlaceHeroObject(int32_t kind, int32_t floor, int32_t x, int32_t y) {
    SetErrSite(1703);
    if (NearPointOfInterestAt(x, y, floor))
        return false;
    if (kind != HeroObjectFireTrap && kind != HeroObjectMagnet)
        return true;
    const size_t pools = PointsOfInterestInMap();
    for (size_t k = 0; k < pools; ++k) {
        const TPointOfInterest &pool = PointsOfInterest[k];
        // Squares are compared in 64 bits, which avoids both overflow and a root. An offset of 90
        // and 120 gives 22500, exactly 150 squared, and is still too close; 91 and 120 is allowed.
        const int64_t dx = static_cast<int64_t>(x) - pool.X, dy = static_cast<int64_t>(y) - pool.Y;
        if (pool.Floor == floor && dx * dx + dy * dy <= TrapPoolDistance * TrapPoolDistance)
            return false;
    }
    return true;
}

double TurboSpeedFactor(int32_t stepsLeft) {
    const double quarter = 3.14159265358979323846 / 2.0;
    double v;
    // The speed factor falls smoothly from 4 at 100 steps left through 2.5 at 50 to 1 at 0. Both
    // branches give v = 0.5 at 50, so there is no jump where they meet.
    if (stepsLeft >= 50)
        v = 0.5 + 0.5 * std::sin(quarter * (stepsLeft - 50) / 50.0);
    else
        v = 0.5 * (1.0 - std::cos(quarter * stepsLeft / 50.0));
    return 3.0 * v + 1.0;
}

void RemovePlayerObjects(int32_t player) {
    SetErrSite(1704);
    // An index is tested again after a removal: the later records have moved down.
    for (int32_t i = 0; i < TeleportCount && static_cast<size_t>(i) < Teleports.size();) {
        const int32_t before = TeleportCount;
        if (Teleports[i].Owner == player)
            RemoveTeleport(static_cast<int16_t>(i));
        // The index moves on only if the count did not change. This also ends the loop should a
        // removal leave the count as it was.
        if (TeleportCount == before)
            ++i;
    }
    for (int32_t i = 0; i < MagnetCount && static_cast<size_t>(i) < Magnets.size();) {
        const int32_t before = MagnetCount;
        if (Magnets[i].Owner == player)
            RemoveMagnet(static_cast<int16_t>(i));
        if (MagnetCount == before)
            ++i;
    }
    const int containers = ContainersInMap();
    for (int c = 0; c < containers; ++c) {
        TContainer &box = Containers[c];
        int16_t &count = box.SuckerOwnerCount;
        // The stored count is forced into the array's range, and written back, before it is used
        // as an index.
        count = static_cast<int16_t>(std::clamp<int>(count, 0, ContainerItemCapacity));
        // Walking from the end keeps the closing of gaps from skipping an entry. Removing player 2
        // from 2, 5, 2, 7 gives 2, 5, 7 and then 5, 7, with the order kept.
        for (int k = count - 1; k >= 0; --k) {
            if (box.SuckerOwners[k] != player)
                continue;
            std::copy(box.SuckerOwners + k + 1, box.SuckerOwners + count, box.SuckerOwners + k);
            --count;
        }
    }
}

void ExpirePlayerFireTraps(int32_t player) {
    SetErrSite(1705);
    // The traps are flagged, not erased, so the list keeps its length during the loop; those
    // already sprung are left alone.
    for (TFireTrap &trap : FireTraps)
        if (trap.Owner == player && !trap.Sprung) {
            trap.Armed = 1;
            trap.Sprung = 1;
        }
}

void EndSpecialsAtManaPool(TPlayerRec &p) {
    SetErrSite(1706);
    const bool magician = p.HeroClass == HeroMagician && p.SpecialActive;
    const bool fog = p.HeroClass == HeroFogWoman && p.SpecialPowerOn;
    // The pool is looked up only when a power is running. Clearing the flag below means that the
    // switch-off sound plays once, not on each call while the hero stays there.
    if ((!magician && !fog) || !FindPointOfInterest(p.Index))
        return;
    const THeroSoundSet &sounds = HeroSoundSet(p.HeroClass);
    if (magician) {
        p.SpecialActive = 0;
        PlaySkillSound(p, sounds.Magic, 150, 100);
    } else {
        p.SpecialPowerOn = 0;
        PlaySkillSound(p, sounds.Magic02, 100, 95 + Random(6));
    }
}
