// The heroes' special skills and hero items.
#pragma once

#include <cstdint>

#include "core/player_types.h"

// The special skill, for a player neither out nor teleporting.
void UseSpecialAbility(TPlayerRec &p);
// Once per tick: the item keys of every player.
void UseHeroItems();
// Once per tick: an invisible Magician on a Mana Pool becomes visible, a vaporized Fog Woman solidifies.
void EndSpecialsAtManaPool(TPlayerRec &p);
// The speed multiplier of the turbo with `stepsLeft` (100 down to 1) steps left: 4 at the start,
// easing down to about 1.
double TurboSpeedFactor(int32_t stepsLeft);
