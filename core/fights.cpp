/*
 * Carries a hero through attack, damage, knock-back, death and return, with mana serving as its
 * life. HandleFight starts an attack, StepAttack plays it one frame per step, and at one set step
 * LandMeleeHit strikes the heroes near the hit point through DamagePlayer. DamagePlayer takes the
 * mana, lets CheckPlayerDeath hand a hero without mana to PlayerDies and KillPlayer, and only then
 * starts the knock-back. While a hero is out, TickDeadBody moves its remains and TickRespawn
 * counts towards its return. The methods share the player records, above all Mana, IsOut,
 * Attacking and KnockBack, whose values decide which later calls do nothing.
 */
#include "core/fights.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/hero_skills.h"
#include "core/player_movement.h"
#include "core/players.h"
#include "core/random.h"
#include "core/tutorial.h"
#include "core/walk_tests.h"
#include "creatures/ai_reactions.h"
#include "creatures/cast_beasts.h"
#include "data/map_data.h"
#include "media/hero_sounds.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/chat.h"
#include "net/event_queues.h"
#include "net/network.h"
#include "world/floors.h"
#include "world/item_bags.h"
#include "world/pixel_cloud.h"
#include "world/player_status.h"
#include "world/world_tables.h"

std::vector<TFrameEvent> FrameEvents;
uint16_t FrameEventCount = 0;

namespace {

constexpr double Pi = 3.14159265358979323846;
// These are HeroClass values. The switch in AttackFrame uses the same numbers as bare cases, so
// the two must stay in step.
constexpr int HeroMagician = 2, HeroSkeletonWarrior = 3, HeroFogWoman = 4, HeroBeastMaster = 1, HeroOrc = 7;
constexpr double BlowRadius = 30;     // a victim closer than this to the hit point is struck
constexpr int32_t PoolReach = 30;     // a hero this close to a Mana Pool stands on it
constexpr int32_t PoolFlowSteps = 50; // standing still this long on a pool starts the refill
constexpr int32_t RespawnSteps = 451; // out at least this long before coming back
// One less than RespawnSteps, so a timer held at this value never passes the respawn test.
constexpr int32_t LostClientHold = 450;
constexpr uint16_t FlingSteps = 60;
constexpr int16_t PushCreditSteps = 100;
constexpr float KillReward = 50, TutorialKillReward = 100;
constexpr int16_t KillRewardDelay = 150;
constexpr int32_t BoltReach = 33;

// Forces the class into 1..HeroClassCount, so that a class such as 0 cannot index the per-hero
// tables outside that range.
int HeroIndex(const TPlayerRec &p) {
    return std::clamp<int>(p.HeroClass, 1, HeroClassCount);
}

// The remainder of a negative number is negative in C++, hence the second step: -4 gives -4 + 16 =
// 12, and 16 gives 0.
int32_t Direction16(int32_t d) {
    return ((d % 16) + 16) % 16;
}

bool Vaporized(const TPlayerRec &p) {
    return p.HeroClass == HeroFogWoman && p.SpecialPowerOn;
}

bool OnNetworkClient() {
    return NetGame && !IsServer;
}

bool Hosting() {
    return NetGame && IsServer;
}

// Widens to 64 bits before subtracting, so that neither the difference nor its square overflows.
int64_t DistanceSquared(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
    return dx * dx + dy * dy;
}

// Compares squares to avoid a root, and the edge counts: an offset of 18 and 24 gives 324 + 576 =
// 900 = 30 * 30, which is on the pool.
bool WithinPool(const TPointOfInterest &pool, int32_t x, int32_t y, int32_t floor) {
    return pool.Floor == floor && DistanceSquared(pool.X, pool.Y, x, y) <= int64_t{PoolReach} * PoolReach;
}

// The attack frame of a hero facing d with t steps of its attack of a steps left.
int32_t AttackFrame(int heroClass, int32_t d, int32_t t, int32_t a) {
    // Turns the steps left into a frame that counts up within the block of direction d. In the
    // default case with a = 30, t = 29 gives 14 - 435 / 30 = 0 and t = 1 gives 14; direction 2
    // starts at 1030. Keep t below a: t = a would give -1, the last frame of the previous
    // direction. a must not be 0.
    switch (heroClass) {
    case 2: { // Magician
        // Plays 0 to 7 forwards, holds 7 while the raw value runs from 8 to 21, then goes back two
        // raw values per frame: 22 becomes 13 / 2 = 6 and 35 becomes 0.
        int32_t f = 35 - 36 * t / a;
        if (f > 7) {
            f = 35 - f;
            f = f < 15 ? f / 2 : 7;
        }
        return 1000 + 8 * d + f;
    }
    case 4: { // Fog Woman
        // Rises from 0 to 6, then falls more slowly over the raw values 7 to 19: 7 gives 12 * 6 /
        // 13 = 5 and 19 gives 0.
        int32_t f = 19 - 20 * t / a;
        if (f > 6)
            f = (19 - f) * 6 / 13;
        return 1000 + 7 * d + f;
    }
    case 5: // Stone Golem
        return 1000 + 16 * d + 15 - 16 * t / a;
    case 7: // Orc The Sleuth
        return 1000 + 17 * d + 16 - 17 * t / a;
    default: // Beast Master, Skeleton Warrior, Knight
        return 1000 + 15 * d + 14 - 15 * t / a;
    }
}

// One step of a Magician's attack: after its delay the four bolts crackle from the hand along the aim,
// lit by a blue light.
void FlyBolts(uint16_t player, TPlayerRec &p) {
    // With the delay of 9 and time of 22 set by HandleFight, the bolts start on the 9th attack
    // step and are aimed for 22 steps, the 9th to the 30th. The delay stays below 1 after that, so
    // it is the used-up LightningTime that keeps the spell from starting again.
    p.LightningDelay -= 1;
    if (p.LightningDelay < 1 && !p.LightningActive && p.LightningTime > 0) {
        PlayHeroFight(static_cast<int16_t>(player));
        p.LightningActive = 1;
        p.LightningFlicker = 0;
        p.LightningLightOn = 1;
    }
    if (!p.LightningActive || p.LightningTime < 1)
        return;
    p.LightningTime -= 1;
    if (p.LightningTime <= 0)
        p.LightningActive = 0; // this step still aims the bolts
    // The starting hand depends on the 16-way facing, while the bolts follow LightningAim, which
    // is not rounded to 16 directions here.
    const TBoltPoint &hand = HandOffsets[Direction16(p.FacingDir16)];
    const int32_t startX = hand.X + p.X - 150, startY = hand.Y + p.Y - 175;
    // An aim of 0 degrees points towards smaller Y, so 90 is taken off for cos and sin. Aim 90
    // then ends the bolt 33 to the right of the hand and, with the fixed 10 added, 10 below it.
    const double aim = (p.LightningAim - 90.0) * Pi / 180.0;
    const int32_t endX = startX + static_cast<int32_t>(BoltReach * std::cos(aim));
    const int32_t endY = startY + static_cast<int32_t>(BoltReach * std::sin(aim)) + 10;
    for (TLightningBolt &bolt : p.LightningBolts) {
        bolt.Count = 10;
        bolt.Points.resize(10);
        bolt.Colours.resize(10);
        bolt.StartX = startX;
        bolt.StartY = startY;
        bolt.EndX = endX;
        bolt.EndY = endY;
        AimLightningBolt(bolt, 5, 50);
    }
    LightLightningSpell(p, startX, startY);
}

void StepAttackFrame(uint16_t player, TPlayerRec &p) {
    const int hero = HeroIndex(p);
    // Uses the time before it is counted down, so an attack begun at AttackSteps - 1 opens on its
    // first frame. The two limits keep a negative time and a division by zero out of AttackFrame.
    p.AnimFrame = AttackFrame(hero, Direction16(p.FacingDir16), std::max(p.AttackTime, 0),
                              std::max<int32_t>(p.AttackSteps, 1));
    p.AttackTime -= 1;
    // Tested for equality, not for less, so that one attack lands one blow as the countdown passes
    // this value.
    if (p.AttackTime == HeroHitStep[hero])
        LandMeleeHit(player);
    if (p.AttackTime <= 0) {
        p.AttackTime = 0;
        p.Attacking = 0;
    }
    p.StridePos = 0;
    if (p.HeroClass == HeroMagician)
        FlyBolts(player, p);
}

void PlayDeathCry(const TPlayerRec &p, int32_t mode) {
    const THeroSoundSet &sounds = HeroSoundSet(p.HeroClass);
    PlaySound3D(mode == 1 ? sounds.Death1 : sounds.Death2, SoundClassMapEffect, false, 94 + Random(7), 100,
                50, 500, static_cast<float>(p.X), static_cast<float>(p.Y), p.GroundHeight,
                IsLocalPlayer(p.Index), true, 0, p.Floor);
}

// What a death ends: skills, hero-item states, knock-back, the attack, a use and the walk.
void EndActions(TPlayerRec &p) {
    // Shared by KillPlayer and ApplyRemoteHeroAction, so both end the same states. Mana, IsOut and
    // the levels are not touched here; each caller sets them itself.
    p.MagnetOwner = 255;
    p.TeleportPlaced = 0;
    p.CastTime = 0;
    p.SpecialActive = 0;
    p.LightningActive = 0;
    p.RunningOn = 0;
    p.SpecialPowerOn = 0;
    p.RingTime = 0;
    p.ThrowTime = 0; // else the next sword attack would go on with the throw's frames and stone
    p.TracksOn = 0;
    p.BiteTint = 0;
    p.BiteTint2 = 0;
    p.KnockBack = 0;
    p.TurboTime = 0;
    p.Attacking = 0;
    p.AttackTime = 0;
    p.WalkingToUse = 0;
    p.UsingContainer = 0;
    p.PathEntry = -1;
    p.WalkPath = {};
}

void StartDeathCloud(TPlayerRec &p) {
    // The cloud is made from the frame the hero shows now, so AnimFrame must hold the death pose
    // before this call.
    InitPixelCloud(p.DeathCloud, GetFrame(HeroSetBase + HeroIndex(p), p.AnimFrame));
}

} // namespace

void AddGameEvent(int32_t player, uint8_t kind, int32_t other) {
    SetErrSite(1680);
    // Stopping at 65535 entries also keeps the size within the 16-bit count below.
    if (OnNetworkClient() || FrameEvents.size() >= FrameEventCapacity)
        return;
    if (kind == GameEventKilled && player == other)
        kind = GameEventDeath;
    // The indices are cut to a byte, so an Other of -1 is logged as 255.
    FrameEvents.push_back({static_cast<uint8_t>(player), kind, static_cast<uint8_t>(other), 0, GameTime});
    FrameEventCount = static_cast<uint16_t>(FrameEvents.size());
}

void HandleFight(uint16_t player) {
    SetErrSite(1681);
    if (!PlayerIndexInGame(player))
        return;
    TPlayerRec &p = PlayerRecords[player];
    // A hero that died earlier in this tick (drained while holding the fight key) starts nothing.
    if (p.IsOut)
        return;
    // A knock-back blocks the attack unless KnockBackPlayer was told to allow fighting; in that
    // case the attack ends the knock-back a few lines below.
    if (p.KnockBack && !p.KnockFightAllowed)
        return;
    if (p.Attacking) {
        // A new press during an attack is remembered rather than lost; holding the key without a
        // new press queues nothing.
        if (!p.IsComputer && p.FightPress)
            p.FightQueued = 1;
        return;
    }
    if (p.UsingContainer || p.Teleporting)
        return;
    p.KnockBack = 0;
    // Without the mouse, the movement angle in degrees is rounded to the nearest of 16 directions:
    // 350 gives 361.25 / 22.5 = 16, which Direction16 then wraps to 0. A computer player keeps the
    // facing it already has.
    if (!p.IsComputer)
        p.FacingDir16 = p.MouseControl ? DirectionTowardPointer(p)
                                       : static_cast<int32_t>((p.LastMoveDirection + 11.25) / 22.5);
    p.FacingDir16 = Direction16(p.FacingDir16);
    p.Attacking = 1;
    p.AttackFlag = 0;
    p.AttackTime = p.AttackSteps - 1;
    if (p.HeroClass == HeroMagician) {
        // The Magician's fight sound comes with his bolts.
        p.LightningDelay = 9;
        p.LightningTime = 22;
        p.LightningActive = 0;
        p.LightningAim = p.FacingAngle;
        if (Hosting())
            QueueHeroType2Attack(player, p.FacingDir16);
    } else {
        PlayHeroFight(static_cast<int16_t>(player));
    }
}

void StepAttack(uint16_t player, uint8_t &stopped, int32_t) {
    SetErrSite(1682);
    TPlayerRec &p = PlayerRecords[player];
    // One frame per step: each frame takes a whole step of the movement allowance.
    if (p.MoveBudget < 1) {
        // Without a whole step of allowance no frame is played and the attack does not advance;
        // the caller learns of it through stopped.
        stopped = 1;
        return;
    }
    // A running skill takes the step in place of the attack, so the attack countdown stands still
    // meanwhile. Either way one step is paid for.
    if (!StepSkillFrame(player))
        StepAttackFrame(player, p);
    p.MoveBudget -= 1;
}

void LandMeleeHit(uint16_t attacker) {
    SetErrSite(1683);
    if (!PlayerIndexInGame(attacker))
        return;
    const TPlayerRec &a = PlayerRecords[attacker];
    // A vaporized Fog Woman can neither strike nor, by the test in the loop, be struck.
    if (Vaporized(a))
        return;
    // Direction 0 points to smaller Y and direction 4 to larger X. With a reach of 30, a hero at
    // (100, 100) facing 4 strikes around (130, 100).
    const double angle = Direction16(a.FacingDir16) * 22.5 * Pi / 180.0;
    const double reach = HeroReach[HeroIndex(a)];
    const double hitX = a.ExactX + reach * std::sin(angle), hitY = a.ExactY - reach * std::cos(angle);
    for (int v = 0; v < PlayersInGame(); ++v) {
        TPlayerRec &victim = PlayerRecords[v];
        if (v == attacker || victim.IsOut || Vaporized(victim) || victim.Floor != a.Floor ||
            std::hypot(victim.ExactX - hitX, victim.ExactY - hitY) >= BlowRadius)
            continue;
        const bool strong = Random(5) == 1;
        // Each blow overwrites the push credit that CheckRockFall reads. Only a strong one gives
        // it time, so a weak blow also cancels the credit of an earlier strong one. It is set
        // before the damage, as the knock-back follows from there.
        victim.PushedTime = 0;
        victim.PushedBy = attacker;
        if (strong) {
            // Away from the attacker, as -4 .. 11.
            victim.PushedTime = PushCreditSteps;
            const double toAttacker =
                std::atan2(a.ExactY - victim.ExactY, a.ExactX - victim.ExactX) * 180.0 / Pi;
            // An attacker at larger X on the same Y gives angle 0, so 0 + 16, modulo 16, less 4
            // makes -4. DamagePlayer turns that into -4 * 22.5 - 90 = -180 degrees, towards
            // smaller X. The value can be negative, so wrap it before using it as an index.
            victim.KnockDir16 = static_cast<int16_t>((static_cast<int32_t>(toAttacker / 22.5) + 16) % 16 - 4);
        }
        // Each sword level adds 30 percent. Strength 10 at sword level 2 gives 16, and
        // DamagePlayer divides that by 1.6 for a shield of level 2, which leaves 10.
        float amount = (1 + a.SwordLevel * 0.3f) * a.Strength;
        // In the tutorial this blow counts as one of sword level 1, whatever the real level is.
        if (InTutorial() && attacker == 0 && v == 1)
            amount = 1.3f * a.Strength;
        DamagePlayer(v, attacker, true, amount, strong, false, 0, false, true);
        // Must come after DamagePlayer, since IsOut shows whether this blow killed the opponent.
        // The blow counts only while player 0 is still in play.
        if (InTutorial() && TutorialStep == 35 && attacker == 0 && v == 1 && PlayerRecords[1].IsOut &&
            !PlayerRecords[0].IsOut)
            ++TutorialKillCount;
        victim.AiState.HitByPlayer = 1;
        victim.AiState.Attacker = attacker;
    }
}

void DamagePlayer(int32_t victim, int32_t attacker, bool knock, float amount, bool directionGiven,
                  bool painVariant, uint8_t cause, bool onlyWhenIdle, bool hitSound) {
    SetErrSite(1684);
    if (!PlayerIndexInGame(victim))
        return;
    TPlayerRec &p = PlayerRecords[victim];
    if (!PlayerPresent(p))
        return;
    // 0.769231 is 1 / 1.3, the factor of shield level 1; the real shield level of player 0 is
    // ignored here.
    if (InTutorial() && victim == 0 && attacker == 1)
        amount *= 0.769231f;
    else
        amount /= 1 + p.ShieldLevel * 0.3f;
    p.Mana -= amount;
    const uint16_t v = static_cast<uint16_t>(victim);
    // Death is settled before the cries and the knock-back. A hero killed here still cries out,
    // but KnockBackPlayer then refuses it because IsOut is set.
    if (attacker == victim)
        CheckPlayerDeath(v, GameEventDeath, 0, cause, attacker);
    else
        CheckPlayerDeath(v, GameEventKilled, attacker, cause, attacker);

    const bool byPlayer = PlayerIndexInGame(attacker);
    const bool shock = byPlayer && !painVariant && PlayerRecords[attacker].HeroClass == HeroMagician;
    // One pain cry for every hurt; a blow by another hero adds the victim's hit cry.
    PlayHeroPain(static_cast<int16_t>(victim));
    if (!painVariant && byPlayer && attacker != victim && hitSound)
        PlayHeroHit(static_cast<int16_t>(victim), static_cast<int16_t>(attacker));

    // With onlyWhenIdle an attack in progress goes on undisturbed. The same flag is passed on
    // below as fightAllowed, so the hero may also start an attack during that knock-back.
    if (!knock || (onlyWhenIdle && p.Attacking))
        return;
    p.Attacking = 0;
    p.AttackTime = 0;
    // Without a given direction the hero is thrown straight backwards: facing 3 becomes 11 and
    // facing 12 becomes 4. With one, the caller must have set KnockDir16 beforehand, as
    // LandMeleeHit does.
    if (!directionGiven)
        p.KnockDir16 = static_cast<int16_t>((Direction16(p.FacingDir16) + 8) % 16);
    KnockBackPlayer(v, p.KnockDir16, shock, static_cast<float>((p.KnockDir16 * 22.5 - 90.0) * Pi / 180.0),
                    directionGiven, 5, onlyWhenIdle);
    if (directionGiven)
        p.AiState.MoveBlocked = 1;
}

void KnockBackPlayer(uint16_t player, int32_t direction, bool shock, float angle, bool hard,
                     int32_t durationMultiplier, bool fightAllowed) {
    SetErrSite(1685);
    if (!PlayerIndexInGame(player))
        return;
    TPlayerRec &p = PlayerRecords[player];
    if (p.KnockBack || p.IsOut)
        return;
    // Only a hard knock tears the hero away from a container or from walking to one; a light one
    // leaves both as they are.
    if (hard) {
        p.UsingContainer = 0;
        p.WalkingToUse = 0;
    }
    p.KnockBack = 1;
    p.HardKnock = hard ? 1 : 0;
    p.Attacking = 0;
    p.AttackTime = 0;
    p.RingTime = 0;
    p.ThrowTime = 0;
    p.Moving = 0;
    // The multiplier counts for hard knocks only. DamagePlayer passes 5, so a hard blow lasts five
    // times as long as a light one.
    p.KnockDuration = static_cast<int16_t>(HeroKnockSteps[HeroIndex(p)] * (hard ? durationMultiplier : 1));
    p.KnockTime = 0;
    p.KnockDir16 = static_cast<int16_t>(direction);
    // Keeps the angle together with its cosine and sine, so all three must be replaced as a set.
    p.KnockAngle[0] = angle;
    p.KnockAngle[1] = std::cos(angle);
    p.KnockAngle[2] = std::sin(angle);
    p.ShockKnock = shock ? 1 : 0;
    p.KnockFightAllowed = fightAllowed ? 1 : 0;
}

void CheckPlayerDeath(uint16_t player, uint8_t kind, int32_t killer, uint8_t cause, int32_t notice) {
    SetErrSite(1686);
    if (PlayerIndexInGame(player) && PlayerRecords[player].Mana <= 0 && !PlayerRecords[player].IsOut)
        PlayerDies(player, 0, kind, killer, cause, notice);
}

void PlayerDies(uint16_t player, int32_t mode, uint8_t kind, int32_t killer, uint8_t cause, int32_t notice) {
    SetErrSite(1687);
    if (!PlayerIndexInGame(player) || PlayerRecords[player].IsOut)
        return;
    // Comes before the teleport test, so mode -1 kills a teleporting hero too, while the other
    // modes leave it alive. KillPlayer gets mode 0 and dissolves the body.
    if (mode == -1) {
        KillPlayer(player, 0, kind, killer);
        return;
    }
    if (PlayerRecords[player].Teleporting)
        return;
    KillPlayer(player, mode, kind, killer);
    AddKillNotice(cause, static_cast<int8_t>(player), static_cast<int8_t>(notice));
    // Only a real kill by another player names a killer to the computer players; otherwise they
    // get -1.
    const bool byOther = kind == GameEventKilled && PlayerIndexInGame(killer) && killer != player;
    AiOnPlayerKilled(player, byOther ? killer : -1, cause, notice);
}

void KillPlayer(uint16_t player, int32_t mode, uint8_t kind, int32_t killer) {
    SetErrSite(1688);
    if (!PlayerIndexInGame(player))
        return;
    TPlayerRec &p = PlayerRecords[player];
    if (!PlayerPresent(p))
        return;
    p.Mana = 0;
    // A kill by nobody (or by the victim itself) is an ordinary death in the log and credits nobody.
    const bool byOther = PlayerIndexInGame(killer) && killer != player;
    if (kind == GameEventKilled && !byOther)
        kind = GameEventDeath;
    if (kind == GameEventKilled) {
        TPlayerRec &k = PlayerRecords[killer];
        k.Kills = static_cast<uint16_t>(k.Kills + 1);
        // A level won is worth 30 kills: 2 levels and 5 kills make 65. The score is worked out
        // afresh each time, so it cannot drift from its two sources.
        k.Score = k.LevelsWon * 30 + k.Kills;
        // A killer that is itself out keeps the kill and the score but gets no mana.
        if (!k.IsOut) {
            if (InTutorial() && TutorialStep == 35)
                GrantMana(static_cast<int16_t>(killer), KillRewardDelay, TutorialKillReward);
            GrantMana(static_cast<int16_t>(killer), KillRewardDelay, KillReward);
        }
    }
    p.Dying = mode == 1 ? 1 : 0;
    p.FlingTime = 0;
    p.FlingHeight = 0;
    if (p.Dying) {
        // Takes the speed from the last movement. It has to be read now, because TickDeadBody
        // overwrites PrevExact as the body flies.
        p.FlingVelocity[0] = static_cast<float>((p.ExactX - p.PrevExact[0]) * p.StepSpeed);
        p.FlingVelocity[1] = static_cast<float>((p.ExactY - p.PrevExact[1]) * p.StepSpeed);
    }
    p.Deaths = static_cast<uint16_t>(p.Deaths + 1);
    AddGameEvent(player, kind, killer);
    PlayDeathCry(p, mode);
    if (kind == GameEventKilled)
        PlayerHurt(static_cast<int16_t>(player), static_cast<int16_t>(killer), 1);
    RemovePlayerObjects(player);
    DropPlayerItems(player);
    EndActions(p);
    p.IsOut = 1;
    p.IsOutCopy = 1;
    p.DeathMode = mode;
    p.DeathTimer = 0;
    p.BoostFlights[BoostFlightShield].Timer = 0;
    p.BoostFlights[BoostFlightSword].Timer = 0;
    p.ShieldLevel = 0;
    p.SwordLevel = 0;
    p.BootsTime = 0;
    p.VisionTime = 0;
    p.FlingHeight = 0;
    if (Hosting())
        QueueHeroSpecial(player, mode);
    if (p.HeroClass == HeroBeastMaster)
        FreeCastBeasts(player);
    // Mode 1 makes no cloud, as the body itself flies on through the fling fields.
    if (mode == 0)
        StartDeathCloud(p);
    if (Hosting())
        QueueInventoryRefresh(player);
}

void ApplyRemoteHeroAction(const uint8_t *message, size_t size) {
    SetErrSite(1689);
    if (message == nullptr || size < RemoteHeroActionSize)
        return;
    // Two 4-bit halves: 0x21 means player 2, mode 1. Both the player and the floor are checked
    // before any record is touched. Kills, score, event log and notices are left alone here.
    const int32_t player = message[0] >> 4, mode = message[0] & 15;
    const uint8_t floor = message[3];
    if (!PlayerIndexInGame(player) || floor >= MapLayerCount)
        return;
    TPlayerRec &p = PlayerRecords[player];
    RemovePlayerObjects(player);
    ExpirePlayerFireTraps(player);
    p.Mana = 0;
    p.ShieldLevel = 0;
    p.SwordLevel = 0;
    p.IsOut = 1;
    p.DeathMode = mode;
    p.DeathTimer = 0;
    EndActions(p);
    // Low byte first: 0xE8, 0x03 gives frame 1000. It is set before StartDeathCloud, which builds
    // the cloud from it.
    p.AnimFrame = static_cast<int16_t>(message[1] | (message[2] << 8));
    p.Floor = floor;
    int16_t x = 0, y = 0;
    UnpackPosition(message + 4, x, y);
    p.X = x;
    p.Y = y;
    p.ExactX = x;
    p.ExactY = y;
    if (IsLocalPlayer(player))
        StopSound(p.VoiceHandles[0]);
    PlayDeathCry(p, mode);
    if (mode == 0)
        StartDeathCloud(p);
}

// The first pool in reach decides. If another living player stands on it, the answer is false even
// if a second pool is in reach too. The tick order of the players does not matter, so both go
// without.
bool NearPointOfInterest(uint16_t player) {
    SetErrSite(1690);
    if (!PlayerIndexInGame(player))
        return false;
    const TPlayerRec &p = PlayerRecords[player];
    for (int i = 0; i < PointsOfInterestInMap(); ++i) {
        const TPointOfInterest &pool = PointsOfInterest[i];
        if (!WithinPool(pool, p.X, p.Y, p.Floor))
            continue;
        // A pool shared with another living player refills nobody.
        for (int o = 0; o < PlayersInGame(); ++o)
            if (o != player && !PlayerRecords[o].IsOut &&
                WithinPool(pool, PlayerRecords[o].X, PlayerRecords[o].Y, pool.Floor))
                return false;
        return true;
    }
    return false;
}

// Unlike NearPointOfInterest, this ignores other players: a shared pool still counts.
bool FindPointOfInterest(uint16_t player) {
    SetErrSite(1691);
    if (!PlayerIndexInGame(player))
        return false;
    return NearPointOfInterestAt(PlayerRecords[player].X, PlayerRecords[player].Y,
                                 PlayerRecords[player].Floor);
}

bool NearPointOfInterestAt(int32_t x, int32_t y, int32_t floor) {
    SetErrSite(1692);
    for (int i = 0; i < PointsOfInterestInMap(); ++i)
        if (WithinPool(PointsOfInterest[i], x, y, floor))
            return true;
    return false;
}

// Only lowers the mana, which may fall below 0; the death itself is left to CheckPlayerDeath.
void DrainMana(TPlayerRec &p) {
    SetErrSite(1693);
    const int hero = HeroIndex(p);
    // Scales with FrameTicks, so a longer tick drains more, while the skill cost further down is
    // added once per call. Running costs the Skeleton Warrior only while he moves.
    double drain = static_cast<double>(FrameTicks) * HeroManaDrain[hero] * HeroWalkSpeed[hero];
    if (p.TurboTime > 0)
        drain += static_cast<double>(FrameTicks) * 0.05 * HeroWalkSpeed[hero];
    // The skills cost per tick, however many steps it has.
    const bool skillOn = (p.HeroClass == HeroMagician && p.SpecialActive) ||
                         (p.HeroClass == HeroSkeletonWarrior && p.RunningOn && p.Moving) ||
                         (p.HeroClass == HeroFogWoman && p.SpecialPowerOn) ||
                         (p.HeroClass == HeroOrc && p.TracksOn);
    if (skillOn)
        drain += HeroSpecialCosts[hero];
    p.Mana = static_cast<float>(p.Mana - drain);
}

void TickRespawn(uint16_t player) {
    SetErrSite(1694);
    if (!PlayerIndexInGame(player))
        return;
    TPlayerRec &p = PlayerRecords[player];
    p.DeathTimer += FrameTicks;
    p.WalkingToUse = 0;
    p.UsingContainer = 0;
    if (PlayerOfLostClient(player))
        p.DeathTimer = LostClientHold;
    // From this step on the tutorial opponent stays out, because its timer starts again at every
    // tick.
    if (InTutorial() && TutorialStep >= 36 && player == 1)
        p.DeathTimer = 0;
    int32_t start = 0;
    // A start point is looked for only once the time is up. If none is free the timer runs on and
    // the search is repeated at the next call.
    if (p.DeathTimer < RespawnSteps || !FindFreeStartPoint(start))
        return;
    p.DeathCloud = {};
    if (IsLocalPlayer(player))
        PlaySound3D(EffectSounds.Teleport01, SoundClassMapEffect, false, 100, 100, 15, 350,
                    static_cast<float>(p.X), static_cast<float>(p.Y), 0, true, true, 0, p.Floor);
    p.IsOut = 0;
    p.Dying = 0;
    p.FlingTime = 0;
    p.FlingHeight = 0;
    // Nothing the hero was doing comes back with it.
    p.Attacking = 0;
    p.AttackTime = 0;
    p.FightQueued = 0;
    // The hero comes back through a teleport transition from where it died.
    const TStartPoint &s = StartPoints[start];
    // The transition must start before the position is overwritten below, since it takes the place
    // of departure from the record. The teleport sound above is played at the old place for the
    // same reason.
    const int32_t height = GetFloorHeight(s.Floor, s.X, s.Y);
    StartTeleportTransition(p, s.X, s.Y, height, s.Floor);
    p.ExactX = s.X;
    p.ExactY = s.Y;
    p.X = s.X;
    p.Y = s.Y;
    p.GroundHeight = height;
    p.Floor = static_cast<uint8_t>(s.Floor);
    p.ShowDeparture = 0;
    // The waypoint and the path goal move along with the hero, so that no walking target from
    // before the death is left.
    p.Waypoint[0] = s.X;
    p.Waypoint[1] = s.Y;
    p.PathGoal[0] = static_cast<uint16_t>(s.X);
    p.PathGoal[1] = static_cast<uint16_t>(s.Y);
    p.PathGoal[2] = static_cast<uint16_t>(s.Floor);
    p.WalkingToUse = 0;
    p.WalkPath = {};
    p.PathEntry = 0;
    p.SavedZoom = p.ZoomFraction;
    p.Mana = p.MaxMana;
}

void TickDeadBody(uint16_t player) {
    SetErrSite(1695);
    if (!PlayerIndexInGame(player))
        return;
    TPlayerRec &p = PlayerRecords[player];
    if (!p.Dying) {
        TickPixelCloud(p.DeathCloud);
        return;
    }
    // Added up in 32 bits and held at FlingSteps, after which the body no longer moves.
    const int32_t t = p.FlingTime + FrameTicks;
    if (t >= FlingSteps) {
        p.FlingTime = FlingSteps;
        return;
    }
    p.FlingTime = static_cast<uint16_t>(t);
    p.PrevExact[0] = p.ExactX;
    p.PrevExact[1] = p.ExactY;
    p.ExactX += FrameTicks * p.FlingVelocity[0] * 1.5;
    p.ExactY += FrameTicks * p.FlingVelocity[1] * 1.5;
    p.X = static_cast<int32_t>(p.ExactX);
    p.Y = static_cast<int32_t>(p.ExactY);
    // A body flung against a wall stays before it.
    if (!InWalkQuads(p.X, p.Y, p.Floor)) {
        // Both axes go back together, so the body does not slide along the wall; it tries the same
        // step again at the next tick.
        p.ExactX = p.PrevExact[0];
        p.ExactY = p.PrevExact[1];
        p.X = static_cast<int32_t>(p.ExactX);
        p.Y = static_cast<int32_t>(p.ExactY);
    }
}

void RefillAtManaPool(uint16_t player) {
    SetErrSite(1696);
    if (!PlayerIndexInGame(player))
        return;
    TPlayerRec &p = PlayerRecords[player];
    const bool local = IsLocalPlayer(player);
    if (!p.Moving && !p.Attacking && !p.KnockBack && NearPointOfInterest(player)) {
        // True only on the tick that crosses the limit: with FrameTicks 3, going from 48 to 51
        // starts the flow once. Moving, attacking, a knock-back or leaving the pool sets the time
        // back to 0.
        if (p.PoolTime < PoolFlowSteps && p.PoolTime + FrameTicks >= PoolFlowSteps) {
            p.ManaFlowGlow = 30;
            QueueManaFlow(player);
        }
        // Held at the largest 16-bit value, as wrapping round to a small one would stop the refill
        // and start the flow a second time.
        p.PoolTime = static_cast<uint16_t>(std::min<int32_t>(p.PoolTime + FrameTicks, UINT16_MAX));
    } else {
        p.PoolTime = 0;
        if (local && p.Mana < p.MaxMana && !p.ManaFlowActive)
            EndManaTanking(p);
    }
    // The last tick's state is kept so that the end of a refill, by a full hero or by one that
    // leaves, is seen once and queued at the bottom.
    p.PoolRefillPrev = p.PoolRefillNow;
    p.PoolRefillNow = 0;
    if (p.PoolTime >= PoolFlowSteps) {
        p.Mana += FrameTicks * RefillRate;
        p.PoolRefillNow = 1;
        if (p.Mana >= p.MaxMana) {
            p.Mana = p.MaxMana;
            p.PoolRefillNow = 0;
            if (InTutorial() && TutorialStep == 13)
                TutorialSetStep(14);
        }
        // The sound plays up to 4 below the maximum and ends from 3 below it. With a maximum of
        // 100 it runs up to 96 and ends from 97, so the two calls never meet in one tick.
        if (local && p.Mana <= p.MaxMana - 4)
            PlayManaTanking(p);
    }
    if (local && p.Mana >= p.MaxMana - 3 && p.Mana < p.MaxMana)
        EndManaTanking(p);
    if (p.PoolRefillPrev && !p.PoolRefillNow)
        QueueManaTanking(player);
}

void CheckRockFall(uint16_t player) {
    SetErrSite(1697);
    if (!PlayerIndexInGame(player))
        return;
    const TPlayerRec &p = PlayerRecords[player];
    if (p.IsOut || InWalkQuadsAt(p.Floor, static_cast<float>(p.ExactX), static_cast<float>(p.ExactY)))
        return;
    // Once the push credit has run out, the fall is the hero's own death; before that it counts as
    // a kill for whoever pushed last. Mode 1 makes the body fly on with its last movement.
    if (p.PushedTime < 1)
        PlayerDies(player, 1, GameEventDeath, player, 1, 0);
    else
        PlayerDies(player, 1, GameEventKilled, p.PushedBy, 0, p.PushedBy);
}

void FlickerLightning() {
    SetErrSite(1698);
    for (int i = 0; i < PlayersInGame(); ++i) {
        TPlayerRec &p = PlayerRecords[i];
        // The light changes over when the counter has reached 5, and the counter then starts
        // again. FlyBolts begins a spell with the light on and the counter at 0.
        if (p.HeroClass == HeroMagician && p.LightningActive && p.LightningFlicker >= 5) {
            p.LightningFlicker = 0;
            p.LightningLightOn = p.LightningLightOn ? 0 : 1;
        }
    }
}
