// Decoding the demo intro from start to end as the player does (every picture due turned into RGBA, the
// sound into 16-bit stereo) on one core, printed as how many times faster than real time it goes. The
// game needs at least 1: on a machine that decodes 10 times faster a video takes a tenth of a core.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/run_benchmarks.h"
#include "platform/video_stream.h"
#include "tools/lib/demo_videos.h"

namespace {

std::vector<uint8_t> Intro() {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!EncodeDemoVideo(5, DemoIntroSeconds, bytes, error))
        bytes.clear();
    return bytes;
}

void DecodeIntro(benchmark::State &state, const std::vector<uint8_t> *intro) {
    double seconds = 0;
    int64_t pictures = 0;
    for (auto _ : state) {
        VideoStream s;
        if (!s.OpenMemory(*intro)) {
            state.SkipWithError(("the intro cannot be opened: " + s.Error()).c_str());
            return;
        }
        std::vector<int16_t> sound;
        double at = 0;
        for (; !s.EndedAt(at); at += 0.01) {
            if (s.ShowAt(at))
                ++pictures;
            s.DecodeUntil(at + 0.3);
            s.TakeSound(sound);
            sound.clear();
        }
        seconds += at;
        benchmark::DoNotOptimize(s.PictureNumber());
    }
    // Seconds of video decoded per second of the clock: the factor over real time.
    state.counters["times_real_time"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.counters["pictures_per_second"] =
        benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char **argv) {
    static const std::vector<uint8_t> intro = Intro();
    benchmark::RegisterBenchmark("DecodeIntro", DecodeIntro, &intro)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return RunBenchmarks(argc, argv);
}
