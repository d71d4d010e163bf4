// Hero sounds are not built yet: the heroes are silent.
#include "media/hero_sounds.h"

void PlayHeroPain(int16_t) {}
void PlayHeroFight(int16_t) {}
void PlayHeroHit(int16_t, int16_t) {}
void PlayHeroStep(int16_t) {}

int32_t PlayHeroHeee(int16_t) {
    return -1;
}

void PlayMessageSound(int16_t) {}
void PlayBoostVoice(int16_t, int16_t) {}
