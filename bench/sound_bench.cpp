// Sound: decoding the demo music whole (reported as times faster than real time, on one core), and
// loading every sound of the catalogue at start-up.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/run_benchmarks.h"
#include "core/game_state.h"
#include "media/sound.h"
#include "media/sound_engine.h"
#include "platform/audio_fake.h"
#include "platform/files.h"

namespace {

std::string DataFolder() {
    return ExecutableDir() + "data/";
}

// Decodes every track of the music archive whole; counts the seconds of music decoded.
void MusicWholeDecode(benchmark::State &state) {
    TSounds archive(std::make_unique<FakeAudioDevice>());
    archive.LoadSoundPak(DataFolder() + "02");
    if (archive.SoundList.Count != 14) {
        state.SkipWithError("no demo music: build the demo data first");
        return;
    }
    double seconds = 0;
    for (const TSound &s : archive.SoundList.Items)
        seconds += s.Length / 100.0;
    for (auto _ : state) {
        TSounds engine(std::make_unique<FakeAudioDevice>());
        for (const TSound &s : archive.SoundList.Items) {
            std::vector<uint8_t> image = s.Source.Data;
            const int32_t id = engine.AddSoundFromMemory(image, s.Name, s.Source.Size, SoundGroupEffects);
            TWaveFormat format;
            if (!engine.DecodeWholeOgg(engine.FindSound(id), format))
                state.SkipWithError("a track does not decode");
            benchmark::DoNotOptimize(engine.FindSound(id)->SampleBytes);
        }
    }
    state.counters["x_real_time"] =
        benchmark::Counter(seconds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(MusicWholeDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start-up load: the engine made, the sound archive read, every sound prepared (OpenAL buffers of a
// loopback device) and the catalogue filled.
void StartupSoundLoad(benchmark::State &state) {
    DataPath = PakPath = DataFolder();
    for (auto _ : state) {
        state.PauseTiming();
        SoundSystem.reset();
        EffectSounds.Loaded = 0;
        HeroSounds.Loaded = 0;
        SoundEnabled = 1;
        std::unique_ptr<LoopbackAudioDevice> device = OpenLoopbackAudioDevice(44100);
        state.ResumeTiming();
        SoundsInit(std::move(device));
        if (!SoundSystem || SoundSystem->SoundList.Count < 300)
            state.SkipWithError("the demo sounds did not load");
    }
    state.counters["sounds"] = SoundSystem ? SoundSystem->SoundList.Count : 0;
    SoundSystem.reset();
}
BENCHMARK(StartupSoundLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
