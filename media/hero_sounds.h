// The sounds a player's hero makes, picked by its class.
#pragma once

#include <cstdint>

// The pain cry; one at a time per player.
void PlayHeroPain(int16_t Player);
void PlayHeroFight(int16_t Player);
// The victim's cry when another hero hits it, chosen by both classes.
void PlayHeroHit(int16_t Victim, int16_t Attacker);
// One footstep of the player's hero.
void PlayHeroStep(int16_t Player);
// The long shout of a hero class, not positioned; the handle, -1 when nothing plays.
int32_t PlayHeroHeee(int16_t HeroClass);
// The cue of a refused action for a local player; a host tells the computer that owns another player.
void PlayMessageSound(int16_t Player);
// A local player's announcement of boost N (1 boots, 2 mana, 3 shield, 4 sword, 5 vision).
void PlayBoostVoice(int16_t Player, int16_t N);
