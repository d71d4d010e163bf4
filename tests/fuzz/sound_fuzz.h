// Shared by the sound fuzz targets: a stream played to its end on a fake device.
#pragma once

#include "media/sound_engine.h"
#include "platform/audio_fake.h"

// Plays sound `id` as a stream, moving the play position one part on before each refill as the device
// would (each refill fills the ring up to the part being heard), until it stops or `refills` refills are
// done. The sound may remove itself at its end.
inline void PlayStreamThrough(TSounds &engine, FakeAudioDevice &device, int32_t id, int refills) {
    TSoundParams r;
    r.Frequency = r.Volume = 100;
    if (engine.PlaySoundExById(id, r) < 0)
        return;
    for (int i = 0; i < refills; ++i) {
        const TSound *s = engine.FindSound(id);
        if (s == nullptr || engine.GetSoundStatus(s) != SoundStatusPlaying)
            return;
        device.MoveCursor(s->Buffer, ((s->Ring.NextPart + 1) % s->Ring.Parts) * s->Ring.PartSize);
        engine.UpdateStreams();
    }
}
