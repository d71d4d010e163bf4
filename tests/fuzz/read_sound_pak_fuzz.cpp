// libFuzzer target over the sound archive reader: a whole archive loaded as at start-up and every sound of
// it prepared, then its first Ogg entry opened as a stream read from the archive while it plays.
#include <memory>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string path = WriteFuzzFile("03", data, size);
    auto owned = std::make_unique<FakeAudioDevice>();
    FakeAudioDevice &device = *owned;
    TSounds engine(std::move(owned));
    engine.LoadSoundPak(path);
    FUZZ_CHECK(engine.SoundList.Count == static_cast<int32_t>(engine.SoundList.Items.size()));
    for (int32_t i = 0; i < engine.SoundList.Count; ++i) {
        const TSound &s = engine.SoundList.Items[static_cast<size_t>(i)];
        FUZZ_CHECK(s.Id == i);
        FUZZ_CHECK(s.Name.size() <= 23);
        FUZZ_CHECK(uint64_t{s.HeaderSize} + s.SampleBytes <= size || s.Format != SoundFormatWav);
    }
    // Prepared from the last to the first, as the catalogue does; what cannot be prepared is removed.
    for (size_t i = engine.SoundList.Items.size(); i-- > 0;)
        if (!engine.PrepareSound(&engine.SoundList.Items[i], 44000, 4))
            engine.RemoveSound(&engine.SoundList.Items[i]);
    for (const TSound &s : engine.SoundList.Items)
        FUZZ_CHECK(s.Buffer != 0);
    TSounds probe(std::make_unique<FakeAudioDevice>());
    probe.LoadSoundPak(path);
    for (const TSound &s : probe.SoundList.Items)
        if (s.Format == SoundFormatOgg) {
            TSoundParams r;
            r.Frequency = r.Volume = 100;
            const int32_t id = engine.LoadSoundFromPak(path, s.Id, r, 1, 3000, 2000, 22000, 20, 1);
            if (id >= 0)
                PlayStreamThrough(engine, device, id, 32);
            break;
        }
    return 0;
}
