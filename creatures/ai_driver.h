// The computer players' driver: their goal with a one-deep saved goal, the route planned for the goal,
// following it node by node, and the per-tick and per-step passes of every computer player.
//
// Computer players are ordinary player records with IsComputer set; their state is TPlayerRec::AiState.
// The play code's use and route fields serve them under these names:
//   the use asked for (UseRequest)         WalkingToUse      where it happens (UsePoint) WalkToUseEnd
//   its kind, 1 container 2 switch         PendingUseKind    its target           PendingUseIndex
//   a use runs (Using)                     UsingContainer    the container is open ContainerOpened
//   the running use's target and kind      ActiveUseIndex, ActiveUseKind
//   the route's node being walked to       PathEntry (-1: a straight walk to the route's end)
//   a swing or skill runs (busy)           Attacking         the turbo            TurboTime
#pragma once

#include <cstdint>

#include "core/player_types.h"

// Goal modes (TAiGoal::Mode); any other value does nothing.
enum TAiMode : int16_t {
    AiModeIdle = 0,         // wander between random walk points
    AiModeRefillMana = 1,   // walk to mana point Target and stand there
    AiModeFightBack = 2,    // walk at player Target, who hit it at a mana point
    AiModePickUp = 3,       // walk to the bag (Target 0) or pickup (Target 1) at X, Y, Floor
    AiModeContainer = 4,    // walk to container Target (approach Sub, -1 the best) and use it for Aux
    AiModeUnlockDoor = 5,   // walk to door Target, side Sub, and use its key
    AiModeExit = 6,         // walk to the exit gate
    AiModeChaseCarrier = 7, // follow player Target, suspected of carrying keys
    AiModeSafetySwitch = 8, // use switch Target that disarms a danger on the route
    AiModeEvade = 9,        // step straight to X, Y
    AiModeTrapSwitch = 10,  // use switch Target that fires a trap
    AiModeBitten = 11,      // short steps toward the nearest cast beast, Target periods
    AiModeLeaveLane = 12,   // walk to the escape point X, Y beside a launcher lane
    AiModeDodge = 14,       // walk to X, Y, away from a burning bomb
};
// Purposes of a container goal (TAiGoal::Aux).
constexpr int16_t AiUseSearch = 0, AiUseHide = 1, AiUseTakeBack = 2;
// Heroes the computer players treat apart.
constexpr uint8_t AiHeroBeastMaster = 1, AiHeroMagician = 2, AiHeroSkeletonWarrior = 3, AiHeroFogWoman = 4,
                  AiHeroStoneGolem = 5, AiHeroKnight = 6, AiHeroOrc = 7;
// Difficulties (TPlayerRec::AiDifficulty).
constexpr uint8_t AiEasy = 0, AiMedium = 1, AiHard = 2;

// Steps until any computer player may speak again.
extern int16_t AiTauntCooldown;

// Running time of the two passes, in seconds: total, number of passes and the longest (the debug
// view shows the average and the maximum, times 100000).
struct TAiPassTiming {
    double Total = 0;
    uint32_t Count = 0;
    double Max = 0;
};
extern TAiPassTiming AiDecideTiming; // UpdateAiPlayers
extern TAiPassTiming AiThinkTiming;  // AiThink

// Once per tick (host or single player): clocks and decisions of every computer player.
void UpdateAiPlayers();
// Once per game step at the start of the step's player motion.
void AiThink();

// The player record of a computer player, or nullptr for any other index.
TPlayerRec *AiPlayer(int32_t Player);

// An invisible Magician or a Fog Woman with her power on: others do not see it.
bool AiHidden(const TPlayerRec &p);

// Saves the current goal (the one-deep stack); PopAiGoal brings it back and empties the slot.
void PushAiGoal(int32_t Player);
void PopAiGoal(int32_t Player);
// PushAiGoal, then Goal becomes current; with Plan the route is planned at once.
void SetAiGoal(int32_t Player, const TAiGoal &Goal, bool Plan = true);
// Plans the route of the current goal; with KeepRoute and no block only its counters move.
void AiPlanRoute(int32_t Player, bool KeepRoute);
// A route from the player to the point, stored in the player's route fields; false (and the player
// stops) when there is none.
bool AiWalkTo(int32_t Player, int32_t Floor, int32_t X, int32_t Y);
void AiStop(int32_t Player);
// Degrees in [0, 360) from the player's position toward the point (0 along +x, 90 along +y).
float AiWaypointAngle(int32_t Player, int32_t X, int32_t Y);
// Every decision timer and the sucker and trick timers back to 0.
void ResetAiTimers(int32_t Player);

// The per-step parts of AiThink.
void AiFollowPath(int32_t Player);
void AiUnstick(int32_t Player);
void AiCheckGoal(int32_t Player);
