/*
 * Each tick polls the sound started last and, once it no longer plays, goes on through the
 * catalogue from a kept position.
 */
#include "media/sound_check.h"

#include "core/command_line.h"
#include "media/sound.h"
#include "media/sound_engine.h"

#include <cstddef>

namespace {
size_t NextName = 0;
int32_t Playing = -1;
} // namespace

void SoundCheckTick() {
    if (!CommandLine.SoundCheck || !SoundSystem)
        return;
    if (Playing >= 0 && SoundSystem->GetSoundStatusById(Playing) == SoundStatusPlaying)
        return;
    const std::vector<TCatalogueName> names = CatalogueNames();
    Playing = -1;
    // Negative handles and failed starts are passed over within the same tick; NextName only
    // grows, so no entry is tried twice.
    while (NextName < names.size() && Playing < 0) {
        const int32_t handle = *names[NextName++].Handle;
        if (handle < 0)
            continue;
        TSoundParams r;
        r.IfPlaying = IfPlayingRestart;
        r.Frequency = 100;
        r.Volume = 100;
        r.NoPositioning = 1;
        r.Software = 1;
        r.UseEffectsVolume = 1;
        Playing = SoundSystem->PlaySoundExById(handle, r);
    }
}
