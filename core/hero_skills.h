// The heroes' special skills (Special key) and the six hero items (keys T1 .. T6): when each can be used,
// what it costs, how long it lasts and which objects it makes. Most of them do not work near a Mana Pool.
#pragma once

#include <cstdint>

#include "core/player_types.h"

// The mana price of the items: bomb, (unused), fire trap, mana sucker, magnet, teleport; all but the
// bomb's sit at their panel slot. An item needs strictly more mana than its price.
extern const float HeroItemCosts[6];
// The entries of HeroItemCosts.
constexpr int ItemCostBomb = 0, ItemCostFireTrap = 2, ItemCostManaSucker = 3, ItemCostMagnet = 4,
              ItemCostTeleportExit = 5;

// Kinds of hero objects for CanPlaceHeroObject.
constexpr int32_t HeroObjectBomb = 2;
constexpr int32_t HeroObjectFireTrap = 3;
constexpr int32_t HeroObjectMagnet = 5;

// The special skill, for a player neither out nor teleporting: on a press for the Beast Master, the
// Magician, the Fog Woman, the Stone Golem and the Knight, every tick for the Skeleton Warrior and the Orc.
void UseSpecialAbility(TPlayerRec &p);
// Once per tick: the item keys of every player.
void UseHeroItems();
// Whether a hero object of a kind may be laid at a point: never on a Mana Pool, and fire traps and
// magnets not within 150 units of one.
bool CanPlaceHeroObject(int32_t kind, int32_t floor, int32_t x, int32_t y);
// The speed multiplier of the turbo with `stepsLeft` (100 down to 1) steps left: 4 at the start,
// easing down to about 1.
double TurboSpeedFactor(int32_t stepsLeft);
// Removes the player's teleports and magnets and takes its mana suckers out of every container.
void RemovePlayerObjects(int32_t player);
// Every fire trap of the player that has not gone off is marked as gone off, without fire or sound.
void ExpirePlayerFireTraps(int32_t player);
// Once per tick: an invisible Magician on a Mana Pool becomes visible, a vaporized Fog Woman solidifies.
void EndSpecialsAtManaPool(TPlayerRec &p);
// One frame of a skill animation of a busy player (casting, throwing, the ring); false when none runs and
// the attack frames run instead.
bool StepSkillFrame(uint16_t player);
