// Fights, damage, death, respawn and the mana of the heroes.
#pragma once

#include <cstdint>

#include "core/player_types.h"

// Starts an attack when the player can (while the fight key is held).
void HandleFight(uint16_t player);
// One attack or skill frame of a busy player: the movement step's branch for an attacking player.
void StepAttack(uint16_t player, uint8_t &stopped, int32_t stepTime);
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
// Mode -1 kills silently; other modes go through the kill notice.
void PlayerDies(uint16_t player, int32_t mode, uint8_t kind, int32_t killer, uint8_t cause, int32_t notice);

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
