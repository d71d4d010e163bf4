// The catalogue is not loaded yet: every handle stays -1 (missing), so nothing plays.
#include "media/sound_catalogue.h"

TEffectSounds EffectSounds;
