// The network statistics: frame sizes, the client's receive rate and the frame counts a host's
// statistics sections carry, written at exit as a small text file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string>

#include "core/game_state.h"
#include "net/message_envelope.h"
#include "net/network.h"
#include "platform/clock.h"
#include "platform/files.h"

// -1 means no sample yet, so the first size is taken as the minimum whatever it is.
int16_t FrameSizeMin = -1;
int16_t FrameSizeMax = 0;
TNetStats NetStats;
TNetTraffic NetTraffic;

namespace {
int32_t ReceiveTickSamples[20] = {};
int32_t ReceiveTickIndex = 0;

// Assembles the value byte by byte, low byte first, so p needs no alignment.
uint32_t ReadU32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
} // namespace

void AddFrameSizeSample(int16_t Size) {
    if (InMenu)
        return;
    if (FrameSizeMin == -1 || FrameSizeMin > Size)
        FrameSizeMin = Size;
    if (FrameSizeMax < Size)
        FrameSizeMax = Size;
    FrameSizeSum += Size;
    FrameSizeCount = static_cast<int16_t>(FrameSizeCount + 1);
    if (FrameSizeCount > 0)
        FrameSizeAvg = FrameSizeSum / FrameSizeCount;
}

void UpdateReceiveRate(int32_t FrameTicks) {
    // The array is a ring of the last 20 frame times. Raising each to at least 1 keeps the sum
    // above zero for the division below.
    ReceiveTickSamples[ReceiveTickIndex] = std::max(FrameTicks, 1);
    ReceiveTickIndex = (ReceiveTickIndex + 1) % 20;
    const int64_t sum =
        std::accumulate(std::begin(ReceiveTickSamples), std::end(ReceiveTickSamples), int64_t{0});
    // Doubling, adding 1 and halving rounds to the nearest whole number in integers: a sum of 70
    // gives 4000 / 70 = 57, then 58 / 2 = 29, for an exact 28.6.
    if (sum > 0)
        ReceiveFPS = static_cast<int32_t>(2000 * 2 / sum + 1) / 2; // nearest of 100 / (sum / 20)
}

void ResetNetStats() {
    NetStats = TNetStats{};
}

// Reads 8 bytes, the frame number and then the time. No length is passed, so the caller must
// ensure they are there.
void CountFrameStats(const uint8_t *Entry) {
    const uint32_t frame = ReadU32(Entry), time = ReadU32(Entry + 4);
    NetStats.Received += 1;
    // A host's frame numbers are whatever it sends: the count saturates rather than wraps.
    const int64_t lost = int64_t{NetStats.Lost} + static_cast<int32_t>(frame - NetStats.LastFrame - 1);
    // The gap is signed, so late frames cancel earlier losses: after frame 7, the arrivals 10, 8,
    // 9, 11 add 2, -3, 0 and 1, which leaves the count unchanged.
    NetStats.Lost = static_cast<int32_t>(std::clamp<int64_t>(lost, INT32_MIN, INT32_MAX));
    NetStats.LastFrame = frame;
    NetStats.LastTime = time;
    NetStats.Samples.push_back(
        {static_cast<int32_t>(frame), static_cast<int32_t>(time), static_cast<int16_t>(ClientStepCount)});
}

void WriteNetStatsLog(const std::string_view FileName) {
    // With no frames counted nothing is written, and a file from an earlier run stays as it was.
    if (NetStats.Received == 0)
        return;
    std::string text =
        "Recieved: " + std::to_string(NetStats.Received) + "  Lost: " + std::to_string(NetStats.Lost) + "\n";
    for (const TNetStatsSample &s : NetStats.Samples)
        text += std::to_string(s.Frame) + "  at time  " + std::to_string(s.Time) +
                "||| CCC= " + std::to_string(s.Steps) + "\n";
    const std::string path(FileName);
    // Statistics the player made read-only are theirs to keep (written at the exit: said once).
    if (std::string why; !WriteFileAtomic(path, text.data(), text.size(), &why))
        std::fprintf(stderr, "Could not write the statistics file %s (%s)\n", path.c_str(), why.c_str());
}

void CountClientTraffic(const uint8_t *Data, size_t Size) {
    // The size test also protects the read of Data[0] below.
    if (InMenu || Size == 0)
        return;
    // Bytes counts messages of every id, frames or not, so the bytes per frame in NetTrafficLine
    // include chat and lobby traffic received in a level. A bundle counts as its id less 160: id
    // 163 adds 3 frames.
    NetTraffic.Bytes += static_cast<int64_t>(Size);
    if (Data[0] == MsgServerFrame)
        NetTraffic.Frames += 1;
    else if (Data[0] >= MsgFrameBundleFirst && Data[0] <= MsgFrameBundleLast)
        NetTraffic.Frames += Data[0] - MsgServerFrame;
}

void CountLevelTime() {
    if (InMenu || LevelOver)
        return;
    // The last time and step move with each call during play, the first ones are set once; their
    // differences give the span that NetTrafficLine reports.
    NetTraffic.LastMs = GetTickCount();
    NetTraffic.LastStep = GameTime;
    if (!NetTraffic.InLevel) {
        NetTraffic.InLevel = true;
        NetTraffic.FirstMs = NetTraffic.LastMs;
        NetTraffic.FirstStep = GameTime;
    }
}

std::string NetTrafficLine(bool host) {
    const TNetTraffic &t = NetTraffic;
    char line[160];
    if (host) {
        // Unsigned, so the span survives a wrap of the tick counter. As an example, 500 steps in
        // 5000 ms print as 100 steps/s; an empty span prints 0 instead of dividing by zero.
        const uint32_t ms = t.LastMs - t.FirstMs;
        const int32_t steps = t.LastStep - t.FirstStep;
        std::snprintf(line, sizeof line, "net: host steps %d in %u ms (%.0f steps/s), client pauses %d",
                      steps, ms, ms > 0 ? 1000.0 * steps / ms : 0.0, t.ClientPauses);
    } else {
        std::snprintf(line, sizeof line, "net: client frames %lld bytes %lld (%.1f bytes/frame)",
                      static_cast<long long>(t.Frames), static_cast<long long>(t.Bytes),
                      t.Frames > 0 ? static_cast<double>(t.Bytes) / t.Frames : 0.0);
    }
    return line;
}
