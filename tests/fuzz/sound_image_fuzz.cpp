// libFuzzer target over the sound images the engine accepts (PCM WAV and Ogg Vorbis): the image added as
// an effect and decoded whole, and added again as music and streamed through its ring to its end.
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    auto owned = std::make_unique<FakeAudioDevice>();
    FakeAudioDevice &device = *owned;
    TSounds engine(std::move(owned));
    for (int32_t group : {SoundGroupEffects, SoundGroupMusic}) {
        std::vector<uint8_t> image(data, data + size);
        const int32_t id = engine.AddSoundFromMemory(image, "fuzz.ogg", static_cast<uint32_t>(size), group);
        const bool accepted = TSounds::IsWavImage(data, size) || TSounds::IsOggImage(data, size);
        FUZZ_CHECK((id >= 0) == accepted);
        if (id < 0) {
            FUZZ_CHECK(image.size() == size); // the caller keeps its image
            continue;
        }
        TSound *s = engine.FindSound(id);
        FUZZ_CHECK(s->Format == SoundFormatWav ? s->SampleBytes <= size - 44 : s->Source.Size == size);
        FUZZ_CHECK(s->Length >= 0);
        if (!engine.PrepareSound(s, 22000, 20)) // small parts: a block may fill more than one
            continue;
        if (engine.FindSound(id)->Group == SoundGroupMusic)
            PlayStreamThrough(engine, device, id, 256);
        else
            FUZZ_CHECK(device.Get(engine.FindSound(id)->Buffer)->Samples.size() <= (64u << 20));
    }
    return 0;
}
