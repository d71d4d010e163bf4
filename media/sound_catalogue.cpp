// The catalogue is not loaded yet: every handle stays -1.
#include "media/sound_catalogue.h"

TEffectSounds EffectSounds;
THeroSounds HeroSounds;

const THeroSoundSet &HeroSoundSet(int32_t heroClass) {
    return HeroSounds.Heroes[heroClass >= 1 && heroClass <= 7 ? heroClass : 0];
}
