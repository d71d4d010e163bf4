// measure_sound FILE.wav [WINDOW_SECONDS]: the level of a recorded mix (16-bit PCM or 32-bit float WAV,
// as OpenAL's wave writer makes them), window by window and over the whole file, in dB of full scale;
// then the frames at full scale (clipped) and the loudness of the whole.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/binio.h"
#include "platform/files.h"
#include "tools/lib/mix_measure.h"
#include "tools/lib/tool_usage.h"

namespace {

constexpr ToolUsage Usage{
    "measure_sound",
    "usage: measure_sound FILE.wav [WINDOW_SECONDS]\n"
    "Prints the level of a recorded mix (16-bit PCM or 32-bit float WAV) every WINDOW_SECONDS\n"
    "(0.01 to 3600; 0.5 when left out) and over the whole file, in dB of full scale, then the\n"
    "frames at full scale and the loudness of the whole.\n"};

// Turns an amplitude, not a power, into dB: 1.0 gives 0 and 0.5 about -6.0. Zero has no logarithm,
// so silence prints as -200 instead of minus infinity.
double Db(double v) {
    return v > 0 ? 20 * std::log10(v) : -200.0;
}

} // namespace

int main(int argc, char **argv) {
    if (Usage.Help(argc, argv))
        return 0;
    if (const int refused = Usage.PlainWords(argc, argv, 1, 2))
        return refused;
    double window = 0.5;
    if (argc > 2 && !DecimalNumber(argv[2], 0.01, 3600, window))
        return Usage.Refuse(std::string("the window is a number of seconds from 0.01 to 3600, not ") +
                            argv[2]);
    std::vector<uint8_t> file;
    if (!ReadWholeFile(argv[1], file)) {
        std::fprintf(stderr, "measure_sound: cannot read %s\n", argv[1]);
        return 1;
    }
    BinReader r(file);
    char riff[4], wave[4];
    r.Bytes(riff, 4);
    r.U32();
    r.Bytes(wave, 4);
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t *data = nullptr;
    size_t bytes = 0;
    // Walks the chunks up to the first "data" chunk. The "fmt " chunk has to come before it:
    // otherwise format stays 0 and the file is refused below.
    while (r.Ok() && !r.AtEnd() && data == nullptr) {
        char id[4];
        r.Bytes(id, 4);
        const uint32_t size = r.U32();
        const size_t start = r.Pos();
        if (std::memcmp(id, "fmt ", 4) == 0) {
            format = r.U16();
            channels = r.U16();
            rate = r.U32();
            r.U32();
            r.U16();
            bits = r.U16();
            // Those 26 bytes are the 16 of the plain format, then 2 + 2 + 4 skipped here and 2 for
            // the tag. The tag replaces format, so that the check for 1 or 3 below works for both
            // kinds of header.
            if (format == 0xFFFE && size >= 26) { // extensible: the sub-format's tag
                r.U16();
                r.U16();
                r.U32();
                format = r.U16();
            }
        } else if (std::memcmp(id, "data", 4) == 0) {
            // A writer that stopped early leaves the size unset: take what is there.
            bytes = size == 0 || size > r.Remaining() ? r.Remaining() : size;
            data = r.Take(bytes);
        }
        // Chunks are padded to an even length: one of 5 bytes starting at 20 is followed by the
        // next at 26. Counting from start also skips whatever the format branch left unread, and
        // the minimum keeps a too large size inside the file.
        if (data == nullptr)
            r.Seek(std::min(r.Size(), start + size + (size & 1)));
    }
    const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
    if (!r.Ok() || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(wave, "WAVE", 4) != 0 ||
        data == nullptr || channels == 0 || rate == 0 || !(pcm16 || float32)) {
        std::fprintf(stderr, "measure_sound: %s is no 16-bit or float WAV file\n", argv[1]);
        return 1;
    }
    // The check above leaves only 2 or 4 bytes a sample and at least one channel, so the divisor
    // is not zero. The division drops an incomplete last frame: 10 bytes of 16-bit stereo make 2
    // frames.
    const size_t sampleBytes = bits / 8, frames = bytes / (sampleBytes * channels);
    // At least one frame, or the loop below would not advance: 0.01 s at a rate of 50 would come
    // to 0.
    const size_t perWindow = std::max<size_t>(1, static_cast<size_t>(window * rate));
    double totalPower = 0, totalPeak = 0;
    size_t heardFrames = 0;
    std::printf("%s: %u Hz, %u channels, %.2f s\n", argv[1], rate, channels,
                static_cast<double>(frames) / rate);
    for (size_t first = 0; first < frames; first += perWindow) {
        const size_t n = std::min(perWindow, frames - first);
        double power = 0, peak = 0;
        for (size_t i = first * channels; i < (first + n) * channels; ++i) {
            double v;
            if (pcm16) {
                int16_t s;
                // Copied bytewise because the samples may lie at an address not aligned for their
                // type.
                std::memcpy(&s, data + i * 2, 2);
                // Dividing by 32768 maps -32768 to exactly -1.0, while the highest value, 32767,
                // stays just below 1.0.
                v = s / 32768.0;
            } else {
                float s;
                std::memcpy(&s, data + i * 4, 4);
                v = s;
            }
            power += v * v;
            peak = std::max(peak, std::fabs(v));
        }
        // The mean runs over the samples of all channels together, and uses n because the last
        // window may be shorter than the others.
        const double rms = std::sqrt(power / static_cast<double>(n * channels));
        std::printf("%8.2f s  rms %7.1f dB  peak %7.1f dB\n", static_cast<double>(first) / rate, Db(rms),
                    Db(peak));
        // Windows holding nothing but zeros stay out of the totals, so pauses do not pull the
        // overall level down. One second of sound and nine of silence give the rms of that one
        // second, as long as windows do not mix the two.
        if (peak > 0) {
            totalPower += power;
            heardFrames += n;
            totalPeak = std::max(totalPeak, peak);
        }
    }
    const double rms =
        heardFrames == 0 ? 0 : std::sqrt(totalPower / static_cast<double>(heardFrames * channels));
    std::printf("not silent: %.2f s of %.2f s, rms %.1f dB, peak %.1f dB\n",
                static_cast<double>(heardFrames) / rate, static_cast<double>(frames) / rate, Db(rms),
                Db(totalPeak));
    // MeasureMix takes typed samples, so the raw bytes are copied into a vector of the matching
    // type, whole frames only.
    std::vector<int16_t> pcm;
    std::vector<float> floats;
    MixMeasure m;
    if (pcm16) {
        pcm.resize(frames * channels);
        std::memcpy(pcm.data(), data, pcm.size() * 2);
        m = MeasureMix(pcm.data(), frames, channels, rate);
    } else {
        floats.resize(frames * channels);
        std::memcpy(floats.data(), data, floats.size() * 4);
        m = MeasureMix(floats.data(), frames, channels, rate);
    }
    std::printf("clipped frames: %zu of %zu (%.3f %%), the worst second from %zu s: %zu\n", m.ClippedFrames,
                m.Frames, frames == 0 ? 0.0 : 100.0 * static_cast<double>(m.ClippedFrames) / frames,
                m.WorstSecond, m.WorstSecondClipped);
    std::printf("loudness: %.1f dB (K-weighted, gated), rms %.1f dB, peak %.2f dB\n", m.LoudnessDb, m.RmsDb,
                m.PeakDb);
    return 0;
}
