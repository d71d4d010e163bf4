/*
 * Runs one tick of the game as a fixed sequence of stages. UpdatePlayers turns controls and
 * computer decisions into actions and settles deaths and respawns, then MovePlayers walks the
 * result in FrameTicks single steps, and the world's other parts follow with the players at their
 * new places. The stages share the player records: UpdatePlayers stores the old position and
 * clears Moving, PrepareMovement sets the speed, and the steps and FinishMovement build on both.
 * Timers handled once per tick change by FrameTicks, those inside the step loop by one.
 */
#include "core/game_frame.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/hero_skills.h"
#include "core/player_controls.h"
#include "core/player_movement.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/tutorial.h"
#include "core/use_targets.h"
#include "creatures/ai_driver.h"
#include "creatures/beasts.h"
#include "creatures/cast_beasts.h"
#include "creatures/spawners.h"
#include "data/map_data.h"
#include "net/chat.h"
#include "net/network.h"
#include "render/lights.h"
#include "world/bombs.h"
#include "world/doors.h"
#include "world/emitters.h"
#include "world/exit_gate.h"
#include "world/fire_traps.h"
#include "world/flying_objects.h"
#include "world/footprints.h"
#include "world/item_bags.h"
#include "world/keys_containers.h"
#include "world/level_effects.h"
#include "world/light_cycle.h"
#include "world/magic_rings.h"
#include "world/magnets.h"
#include "world/mana_suckers.h"
#include "world/map_objects.h"
#include "world/pickups.h"
#include "world/player_status.h"
#include "world/rivers.h"
#include "world/secret_mode.h"
#include "world/teleports.h"
#include "world/thrown_stones.h"
#include "world/traps.h"
#include "world/water.h"

namespace {

constexpr int HeroMagician = 2, HeroSkeletonWarrior = 3, HeroStoneGolem = 5, HeroKnight = 6, HeroOrc = 7;
constexpr int TeleportSteps = 100;
constexpr int FlingSteps = 60;

template <typename F> void ForEachPlayer(F f) {
    for (int i = 0; i < PlayersInGame(); ++i)
        f(static_cast<uint16_t>(i), PlayerRecords[i]);
}

// Stops at zero: 3 less 5 steps gives 0, not -2, which an unsigned timer would hold as 65534.
int16_t DownBy(int32_t value, int32_t steps) {
    return static_cast<int16_t>(std::max(value - steps, 0));
}

// A host's client that left during the level: its heroes die at once, without a kill notice.
void KillDisconnectedClients() {
    // IsOut is tested first, so a hero already out is not killed again on the following ticks.
    for (int i = 0; i < PlayersInGame(); ++i)
        if (!PlayerRecords[i].IsOut && PlayerOfLostClient(i))
            PlayerDies(static_cast<uint16_t>(i), -1, 0, i, 0, 0);
}

bool UsesSpecialEveryTick(const TPlayerRec &p) {
    return p.HeroClass == HeroSkeletonWarrior || p.HeroClass == HeroOrc;
}

void UpdateLivingPlayer(uint16_t i, TPlayerRec &p) {
    EndSpecialsAtManaPool(p);
    CheckContainerOpened(i);
    DrainMana(p);
    // A hero drained to death died by its own hand: the notice names nobody else.
    CheckPlayerDeath(i, 0, 0, 0, i);
    if (p.HeroClass == HeroMagician && !p.Attacking)
        p.LightningActive = 0;
    p.PrevPosition[0] = p.X;
    p.PrevPosition[1] = p.Y;
    p.PrevExact[0] = p.ExactX;
    p.PrevExact[1] = p.ExactY;
    p.PrevFacingDir16 = p.FacingDir16;
    // The old Moving is saved before it is cleared. FinishMovement reads the pair: moved before
    // and not moving now means the hero has just halted.
    p.MovedLastStep = p.Moving;
    p.Moving = 0;
    if (!p.IsOut && !p.Teleporting && TutorialSpecialAllowed() && (UsesSpecialEveryTick(p) || p.SpecialPress))
        UseSpecialAbility(p);
    // A queued fight waits until knock-back, container use and the current attack are over, then
    // starts in this same tick through FightHeld. For a hero out or teleporting it is dropped, so
    // it cannot go off after the return.
    if (p.FightQueued) {
        if (p.IsOut || p.Teleporting) {
            p.FightQueued = 0;
        } else if (!p.KnockBack && !p.UsingContainer && !p.Attacking) {
            p.FightHeld = 1;
            p.FightQueued = 0;
        }
    }
    if (!p.UsingContainer && !p.Teleporting && p.FightHeld)
        HandleFight(i);
    // A human player's waypoint is put under the attacking hero, so he does not walk on to the old
    // goal after the blow. Computer players keep theirs.
    if (!p.IsComputer && p.Attacking) {
        p.Waypoint[0] = p.X;
        p.Waypoint[1] = p.Y;
        p.WalkingToUse = 0;
    }
}

// The once-per-tick preparation of a player's movement: boosts, speed, the teleport transition.
void PrepareMovement(TPlayerRec &p) {
    p.VisionTime = static_cast<uint16_t>(DownBy(p.VisionTime, FrameTicks));
    p.BootsTime = static_cast<uint16_t>(DownBy(p.BootsTime, FrameTicks));
    // A triangle wave with a period of 50 steps. VisionTime 60 leaves 10, giving 10 * 255 / 25 =
    // 102; 90 leaves 40, which folds back to 10 and gives 102 again.
    int32_t pulse = p.VisionTime % 50;
    if (pulse > 25)
        pulse = 50 - pulse;
    p.VisionPulse = static_cast<int16_t>(pulse * 255 / 25);

    const bool running = p.HeroClass == HeroSkeletonWarrior && p.RunningOn;
    // The speed is rebuilt from WalkSpeed each tick, so the factors do not pile up. Boots and
    // running together give 1.3 * 2 = 2.6 times the walk.
    p.StepSpeed = p.WalkSpeed;
    if (p.BootsTime > 0)
        p.StepSpeed *= 1.3;
    if (running)
        p.StepSpeed *= 2;
    // Kept without the turbo, because StepOnePlayer multiplies it anew in each turbo step.
    p.BaseStepSpeed = p.StepSpeed;

    if (p.Teleporting) {
        p.TeleportTime += FrameTicks;
        // If TeleportTime goes from 98 to 103 in a tick of 5 steps, the transition used 2 of them:
        // 5 - 103 + 100 = 2 leaves the budget, and the step loop's five additions leave 3 to walk.
        if (p.TeleportTime >= TeleportSteps) {
            p.Teleporting = 0;
            p.ZoomFraction = p.SavedZoom;
            // The steps of this tick that the transition used are not walked.
            p.MoveBudget -= FrameTicks - p.TeleportTime + TeleportSteps;
        }
    }
    // Tested again instead of an else, so a hero whose transition has just ended gets his
    // animation values for the steps left.
    if (!p.Teleporting) {
        if (p.Attacking)
            p.Moving = 0;
        const int hero = std::clamp<int>(p.HeroClass, 1, HeroClassCount);
        p.WalkAnimRate = static_cast<float>(100.0 / p.StepSpeed * HeroWalkAnimFactor[hero]);
        p.StrideLength = HeroStride[hero] * (running ? 2.0f : 1.0f);
    }
}

// One step of one player: the turbo, then sub-steps until it stops.
void StepOnePlayer(uint16_t i, TPlayerRec &p, int32_t stepTime) {
    p.MoveBudget += 1;
    if (p.TurboTime > 0) {
        p.StepSpeed = TurboSpeedFactor(p.TurboTime) * p.BaseStepSpeed;
        if (p.TurboTime > 50)
            p.ViewFade = 40;
        p.TurboTime = static_cast<int16_t>(p.TurboTime - 1);
    }
    if (InTutorial() && i == 0 && TutorialStep == 17 && p.TurboTime <= 0 && TurboUsed &&
        (p.Moving || p.MovedLastStep))
        TutorialSetStep(18);
    // The contact checks run after each sub-step, so things passed on the way are noticed too, not
    // just those where the step ends. Going out or starting a teleport ends the loop early.
    for (uint8_t stopped = 0; !stopped && !p.IsOut;) {
        StepPlayer(i, stopped, stepTime);
        if (InTutorial() && i == 0 && !p.Moving)
            TurboUsed = 0;
        if (WorldNumber == 3)
            CheckRockFall(i);
        UseTeleports();
        if (p.Teleporting)
            stopped = 1;
        PickUpItemBags();
        PickUpPickups();
        CheckLevelExit();
    }
}

void FinishMovement(uint16_t i, TPlayerRec &p) {
    RefillAtManaPool(i);
    if (p.MovedLastStep && !p.Moving)
        DetectFootsteps(static_cast<int16_t>(i), p.StridePos, 0.0f);
    if (p.HeroClass == HeroOrc) {
        // At 15 per step the tracks fade fully in or out in 17 steps.
        const int32_t delta = 15 * FrameTicks;
        p.TracksAlpha =
            static_cast<int16_t>(std::clamp<int32_t>(p.TracksAlpha + (p.TracksOn ? delta : -delta), 0, 255));
    }
}

} // namespace

void GameFrame() {
    SetErrSite(1610);
    TickLightCycle();
    TickLightFlicker(FrameTicks);
    ForEachPlayer([](uint16_t i, TPlayerRec &) { FadeInView(static_cast<int16_t>(i)); });
    UpdatePlayers();
    MovePlayers();
    TickManaBubbles();
    ForEachPlayer([](uint16_t i, TPlayerRec &) { UpdatePlayerView(i); });
    UpdateWadingFlags();
    TickItemFlies();
    TickPickups();
    TickPickupRespawn();
    UpdateBeasts();
    UpdateCastBeasts();
    TickEarthquake();
    TickExitGate();
    UpdateBeastSpawners();
    TickProjectiles();
    TickBombs();
    TickManaSuckerFlights();
    TickManaSuckerShots();
    TickPlayersInWater();
    TickFootprints();
    TickTeleports();
    TickMagnets();
    TickItemBags();
    TickAnimClocks();
    TickContainers();
    TickRivers();
    if (WorldNumber == 2)
        TickSwayAnims();
    AgeMessageLines();
    TickLastAttacker();
    ManaRefill();
    TickPanelSlotFlashes();
    TickSecretEffect();
}

void UpdatePlayers() {
    SetErrSite(1611);
    if (NetGame && IsServer)
        KillDisconnectedClients();
    ForEachPlayer([](uint16_t, TPlayerRec &p) {
        p.PrevAnimFrame = p.AnimFrame;
        if (p.HeroClass == HeroStoneGolem)
            p.ThrowRecharge = DownBy(p.ThrowRecharge, FrameTicks);
        if (p.HeroClass == HeroKnight)
            p.RingRecharge = DownBy(p.RingRecharge, FrameTicks);
    });
    // With the menu or chat open, local presses are dropped so that they do not act once it
    // closes, while the players of client computers go on.
    if (InGameMenu || ChatInput) {
        DoPlayerActions(0); // the players of client computers only
        ClearActionEdges(LocalPlayer1);
        ClearActionEdges(LocalPlayer2);
    } else {
        DoPlayerActions(AllPlayers);
    }
    UpdateAiPlayers();
    UseHeroItems();
    UpdateLookUpLevelP1();
    UpdateLookUpLevelP2();
    ForEachPlayer([](uint16_t, TPlayerRec &p) {
        if (!p.Teleporting)
            p.SinceTeleport += FrameTicks;
    });
    ForEachPlayer([](uint16_t i, TPlayerRec &p) {
        if (!p.IsOut)
            UpdateLivingPlayer(i, p);
    });
    // A separate loop after the living: a hero who went out above gets his first TickRespawn in
    // this tick, and one who returns here waits until the next tick for UpdateLivingPlayer.
    ForEachPlayer([](uint16_t i, TPlayerRec &p) {
        if (p.IsOut)
            TickRespawn(i);
    });
}

void MovePlayers() {
    SetErrSite(1612);
    ForEachPlayer([](uint16_t, TPlayerRec &p) {
        if (!p.IsOut)
            PrepareMovement(p);
    });
    ForEachPlayer([](uint16_t, TPlayerRec &p) { p.AiState.HurtByWorld = 0; });
    // Players and world take turns step by step, so no hero runs a whole tick ahead of a door or
    // trap. With GameTime 1000 and three ticks, the players' steps get the times 1000, 1001 and
    // 1002.
    for (int32_t k = 1; k <= FrameTicks; ++k) {
        AiThink();
        ForEachPlayer([k](uint16_t i, TPlayerRec &p) {
            if (!p.IsOut && !p.Teleporting)
                StepOnePlayer(i, p, GameTime + k - 1);
        });
        CheckLevelExit();
        BurnPlayersInBombs();
        TickParticleBursts();
        TickEmitters();
        TickFlyingObjects();
        TickAllTraps();
        TickFireTraps();
        TickDoors();
    }
    ForEachPlayer([](uint16_t i, TPlayerRec &p) {
        if (p.IsOut)
            TickDeadBody(i);
    });
    ForEachPlayer([](uint16_t i, TPlayerRec &p) {
        if (!p.IsOut && !p.Teleporting)
            FinishMovement(i, p);
    });
    FlickerLightning();
    UpdatePlayerAnimations();
    ForEachPlayer([](uint16_t, TPlayerRec &p) {
        if (p.Dying) {
            // The height is worked out from FlingTime, not added up: 30 gives t = 0.5, and beyond
            // 60 t stays at 1.
            const float t = std::min<float>(p.FlingTime, FlingSteps) / FlingSteps;
            p.FlingHeight = static_cast<uint16_t>(EaseInCos(t) * 180.0f);
        }
        p.PushedTime = DownBy(p.PushedTime, FrameTicks);
    });
}

void UpdateWadingFlags() {
    SetErrSite(1613);
    ForEachPlayer([](uint16_t, TPlayerRec &p) {
        uint16_t depth = 0, area = 0;
        p.InWater = IsWaterAt(p.Floor, p.X, p.Y - p.GroundHeight, depth, area) ? 1 : 0;
        // Out of the water, depth and area keep their last values, so they mean something only
        // while InWater is set.
        if (p.InWater) {
            p.WaterDepth = static_cast<int16_t>(depth);
            p.WaterArea = area;
        }
    });
}

// Resuming clears Paused at once, but pausing only sets PauseRequested and leaves Paused for other
// code to set. A client changes none of these flags itself.
void TogglePause() {
    if (NetGame && !IsServer) {
        SendPauseRequest();
        return;
    }
    if (Paused) {
        ResumeRequested = 1;
        Paused = 0;
    } else {
        ResumeRequested = 0;
        PauseRequested = 1;
    }
}
