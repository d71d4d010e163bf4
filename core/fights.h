// Fights, damage, death, respawn and the mana of the heroes. Mana is both life and the fuel of the
// skills: it drains all the time, refills on a Mana Pool, and a hero whose mana falls to 0 dies and
// comes back at a free start point 4.5 seconds later.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/player_types.h"

// One entry of the level's event log.
struct TFrameEvent {
    uint8_t Player = 0;
    uint8_t Kind = 0;  // see the GameEvent... kinds
    uint8_t Other = 0; // a player or an item, by kind
    uint8_t Reserved = 0;
    int32_t Time = 0; // GameTime of the event
};

constexpr uint8_t GameEventDeath = 0;     // died, no player killed it
constexpr uint8_t GameEventKilled = 1;    // killed by the player in Other
constexpr uint8_t GameEventItemTaken = 3; // Other: the item
constexpr uint8_t GameEventSkullKey = 4;  // an item taken that completes the three key parts
constexpr uint8_t GameEventItemPut = 6;   // an item put into a container
constexpr uint8_t GameEventKeyUsed = 7;   // a key opened its door
constexpr uint8_t GameEventLevelWon = 8;

// The level's event log, emptied when the map is freed. The count is a word, so the log stops growing
// at its largest value.
extern std::vector<TFrameEvent> FrameEvents;
extern uint16_t FrameEventCount;
// The events of the log: FrameEventCount, as far as the list holds them.
inline int32_t FrameEventsLogged() {
    return std::min<int32_t>(FrameEventCount, static_cast<int32_t>(FrameEvents.size()));
}
constexpr size_t FrameEventCapacity = 65535;

// Appends an event on a host or alone; nothing on a network client. Kind 1 naming the player itself as
// Other is logged as kind 0.
void AddGameEvent(int32_t player, uint8_t kind, int32_t other);

// Starts an attack when the player can (while the fight key is held).
void HandleFight(uint16_t player);
// One attack or skill frame of a busy player: the movement step's branch for an attacking player.
void StepAttack(uint16_t player, uint8_t &stopped, int32_t stepTime);
// The blow of an attack: every other player close to the point 30 units in front is hit.
void LandMeleeHit(uint16_t attacker);

// The one entry for all damage to a player. Attacker is a player index, or -1 or the victim itself when
// no player caused it. The amount is divided by the victim's shield factor.
void DamagePlayer(int32_t victim, int32_t attacker, bool knock, float amount, bool directionGiven,
                  bool painVariant, uint8_t cause, bool onlyWhenIdle, bool hitSound);
// Knocks the player back for HeroKnockSteps steps (times the multiplier when hard); nothing while it is
// already knocked back or out. Angle in radians.
void KnockBackPlayer(uint16_t player, int32_t direction, bool shock, float angle, bool hard,
                     int32_t durationMultiplier, bool fightAllowed);

// Kills the player when its mana is 0 or less.
void CheckPlayerDeath(uint16_t player, uint8_t kind, int32_t killer, uint8_t cause, int32_t notice);
// Mode -1 kills silently; other modes go through the kill notice and the computer players' reaction.
void PlayerDies(uint16_t player, int32_t mode, uint8_t kind, int32_t killer, uint8_t cause, int32_t notice);
// The death itself: mode 0 the body dissolves into a pixel cloud, mode 1 it falls away.
void KillPlayer(uint16_t player, int32_t mode, uint8_t kind, int32_t killer);
// A network client's copy of a death the host reported: byte 0 player x 16 + mode, bytes 1..2 the
// animation frame, byte 3 the floor, bytes 4..6 the packed position. A message naming a player or a
// floor the game does not have is ignored.
void ApplyRemoteHeroAction(const uint8_t *message, size_t size);
constexpr size_t RemoteHeroActionSize = 7;

// Mana Pools: the first pool on the player's floor within 30 units counts, unless another living player
// is within 30 units of it too.
bool NearPointOfInterest(uint16_t player);
// Any pool on the player's floor within 30 units: skills and items are refused there.
bool FindPointOfInterest(uint16_t player);
bool NearPointOfInterestAt(int32_t x, int32_t y, int32_t floor);

// Once per tick for a player in play: the steady, turbo and special drains.
void DrainMana(TPlayerRec &p);
// Once per tick for a player that is out: the respawn countdown and the respawn.
void TickRespawn(uint16_t player);
// Once per tick for a player that is out: the flung body flies or the death cloud moves.
void TickDeadBody(uint16_t player);
// Once per tick for a player neither out nor teleporting: the Mana Pool refill and its sounds.
void RefillAtManaPool(uint16_t player);
// Per movement in the Rocks world: a player off solid ground falls to death.
void CheckRockFall(uint16_t player);
// Once per tick: the lights of the Magicians' lightning spells flicker.
void FlickerLightning();
