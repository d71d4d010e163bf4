// libFuzzer target over the video reader: any bytes must be refused, or play from the start to an end
// within a bounded number of steps, with every picture shown later than the one before and within the
// picture size the reader promises.
#include <vector>

#include "platform/video_stream.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    VideoStream s;
    if (!s.OpenMemory(std::vector<uint8_t>(data, data + size))) {
        FUZZ_CHECK(!s.Error().empty());
        return 0;
    }
    FUZZ_CHECK(s.Width() >= 1 && s.Width() <= VideoStream::MaxPictureSide);
    FUZZ_CHECK(s.Height() >= 1 && s.Height() <= VideoStream::MaxPictureSide);
    std::vector<int16_t> sound;
    int64_t last = -1;
    // Each step reads a bounded number of packets; an input of a few hundred kilobytes cannot hold more
    // pictures than this many steps show at 25 a second.
    constexpr int MaxSteps = 20000;
    int step = 0;
    for (; step < MaxSteps; ++step) {
        const double at = step / 25.0;
        if (s.ShowAt(at)) {
            FUZZ_CHECK(s.PictureNumber() > last && s.Pixels() != nullptr);
            last = s.PictureNumber();
        }
        // The sound as far ahead as the player asks for it.
        s.DecodeUntil(at + 1.3);
        s.TakeSound(sound);
        FUZZ_CHECK(sound.size() % VideoStream::SoundChannels == 0);
        sound.clear();
        if (s.EndedAt(at))
            break;
    }
    FUZZ_CHECK(step < MaxSteps);
    return 0;
}
