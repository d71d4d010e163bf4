// The sounds are not loaded yet: every handle stays -1.
#include "media/sound_catalogue.h"

TEffectSounds EffectSounds;
