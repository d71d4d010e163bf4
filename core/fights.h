// Fights, damage, death, respawn and the mana of the heroes.
#pragma once

#include <cstdint>

#include "core/player_types.h"

// Starts an attack when the player can (while the fight key is held).
void HandleFight(uint16_t player);
// One attack or skill frame of a busy player: the movement step's branch for an attacking player.
void StepAttack(uint16_t player, uint8_t &stopped, int32_t stepTime);
// The one entry of all damage to a player: nothing for a bad index, a player out or teleporting;
// otherwise the mana falls by Damage over the shield and the death test runs. Cause is the kill
// notice's cause (0 a player, 8 a beast). Knock-back and cries come with the fights.
void DamagePlayer(int16_t Victim, int16_t Attacker, uint8_t Knock, float Damage, uint8_t KeepDirection,
                  uint8_t PainOnly, uint8_t Cause, uint8_t SpareBusy, uint8_t HitCry);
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
