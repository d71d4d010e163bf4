// The player records, the hero tables and the creation and release of players.
#pragma once

#include <cstdint>
#include <string>

#include "core/player_types.h"

extern TPlayerRec PlayerRecords[PlayerRecordCapacity];
extern uint16_t PlayerCount;
// The players controlled at this computer; -1 (65535 as a word) none. LocalPlayer2 denotes a player
// only in a split-screen game.
extern int16_t LocalPlayer1;
extern int16_t LocalPlayer2;

// Hero tables, index = hero class 1..7 (slot 0 unused).
extern const float HeroMaxMana[HeroClassCount + 1];
extern const float HeroStrength[HeroClassCount + 1];
extern float HeroWalkSpeed[HeroClassCount + 1]; // scaled by 1.58 once by InitHeroTables
extern const int16_t HeroAttackSteps[HeroClassCount + 1];
extern const int16_t HeroHitStep[HeroClassCount + 1];
extern const int16_t HeroKnockSteps[HeroClassCount + 1];
extern const float HeroWalkAnimFactor[HeroClassCount + 1];
extern const float HeroStride[HeroClassCount + 1];
extern const float HeroManaDrain[HeroClassCount + 1];
extern const float HeroSpecialCosts[HeroClassCount + 1];
extern const float HeroReach[HeroClassCount + 1];
extern int32_t SpeedPointsDivisor[HeroClassCount + 1];
extern int32_t StrengthPointsDivisor[HeroClassCount + 1];

// Scales the walk speeds and fills the level-up divisors. Runs once (later calls do nothing); start-up
// calls it before any player exists, and AddPlayer makes sure it has run.
void InitHeroTables();

// The HeroPalettes entry of a hero class (1..7) and colour variant (0..2).
inline uint32_t HeroPaletteIndex(int heroClass, int palette) {
    return static_cast<uint32_t>(3 * (heroClass - 1) + palette);
}

// Appends a player at index PlayerCount. The class is clamped to 1..7, the difficulty to 0..2 and the
// palette to 0..2. `facing` is the start point's octant (45 degrees a step). `firstDevice` picks the
// first local player's device and bindings, else the second's. Refuses (false, nothing changed) when
// the game already has seven players.
bool AddPlayer(const std::string &name, bool isComputer, int difficulty, int heroClass, int palette,
               uint8_t floor, int32_t x, int32_t y, int32_t facing, bool firstDevice, bool splitView,
               bool upperView);

// Sets a player's controls for an input device (0 mouse, 1 joystick, 2 joypad, 3 keyboard only; any
// other value uses the mouse bindings with no device flag) from that device's binding set.
void SetPlayerDevice(TPlayerRec &p, uint16_t device, const uint16_t bindingSet[17]);

// Releases what the records own and clears them.
void FreePlayers();

bool IsLocalPlayer(int32_t player);

// Starts a player's teleport transition from where it stands to (x, y) at ground height `height` on `floor`.
void StartTeleportTransition(TPlayerRec &p, int32_t x, int32_t y, int32_t height, int32_t floor);

// The record of a player index, nullptr outside the table (whether or not the game has that player).
inline TPlayerRec *PlayerRecordAt(int32_t player) {
    return player >= 0 && player < PlayerRecordCapacity ? &PlayerRecords[player] : nullptr;
}

// The players of the game: PlayerCount, as far as the table holds them. Every walk over the players
// runs below this.
inline int32_t PlayersInGame() {
    return PlayerCount < PlayerRecordCapacity ? PlayerCount : PlayerRecordCapacity;
}

// Whether an index (a target, an attacker, an owner, a message's player) names a player of the game,
// whatever that player's state.
inline bool PlayerIndexInGame(int32_t player) {
    return player >= 0 && player < PlayersInGame();
}

// The record of a player of the game, nullptr for any other index.
inline TPlayerRec *GamePlayerAt(int32_t player) {
    return PlayerIndexInGame(player) ? &PlayerRecords[player] : nullptr;
}

// Whether the player stands in the level now: neither out (dead, or gone from the level) nor inside a
// teleport or respawn transition. Only such a player can be met, hit or chased.
inline bool PlayerPresent(const TPlayerRec &p) {
    return !p.IsOut && !p.Teleporting;
}

// Level-up points: each adds a fixed fraction of the current value.
void AdjustPlayerStats(TPlayerRec &p, int16_t speedPoints, int16_t strengthPoints);
