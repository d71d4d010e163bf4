// The program's sound: without a sound device, and a real-time run's mix written by OpenAL's wave writer.
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(SoundProgram, WithoutASoundDeviceTheGameRunsSilent) {
    TempDir dir;
    LinkDemoData(dir);
    // No output the sound library knows: no device opens.
    ASSERT_EQ(RunProgram(dir, "--exit-after 100 --seed 3 --sound-check", "ALSOFT_DRIVERS=none"), 0)
        << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_NE(log.find("the sound engine failed (error 1); the game plays silent"), std::string::npos) << log;
}

// What measure_sound says of a recorded mix: the seconds in which something is heard, and the whole.
struct TMeasure {
    double Heard = 0, Total = 0, RmsDb = -200;
};
TMeasure Measure(const std::string &wav) {
    TMeasure m;
    const std::string cmd = std::string(DUSKVORTH_BINARY_DIR) + "/measure_sound '" + wav + "' 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return m;
    char line[256];
    while (std::fgets(line, sizeof line, p) != nullptr)
        std::sscanf(line, "not silent: %lf s of %lf s, rms %lf dB", &m.Heard, &m.Total, &m.RmsDb);
    pclose(p);
    return m;
}

// A level played by computer players in real time, heard through the sound library's wave writer as the
// README describes: the mix is heard from the level's first moments on.
TEST(SoundProgram, ARealTimeRunsMixIsCapturedByTheWaveWriter) {
    TempDir dir;
    LinkDemoData(dir);
    WriteTextFile(dir.File("alsoft.conf"),
                  "[general]\ndrivers=wave\n[wave]\nfile=" + dir.File("mix.wav") + "\n");
    ASSERT_EQ(RunProgram(dir, "--play 2 --computer-hero --exit-after 500",
                         "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + dir.File("alsoft.conf") + "'"),
              0)
        << ReadTextFile(dir.File("run.log"));
    const TMeasure m = Measure(dir.File("mix.wav"));
    // The level starts at once (no intro, no logos) with its music and its sounds; how long it plays
    // depends on the machine.
    EXPECT_GT(m.Heard, 0.2) << m.Heard << " s heard of " << m.Total << "\n"
                            << ReadTextFile(dir.File("run.log"));
    EXPECT_GT(m.RmsDb, -40.0);
}

// The samples of a 16-bit PCM WAV file (a plain or an extensible header), interleaved; empty for any other.
std::vector<int16_t> WavSamples(const std::string &path, uint16_t &channels) {
    const std::string file = ReadTextFile(path);
    channels = 0;
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0)
        return {};
    const auto u16 = [&](size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1])
                                                                          << 8);
    };
    const auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16;
    };
    uint16_t bits = 0;
    for (size_t at = 12; at + 8 <= file.size();) {
        const std::string id = file.substr(at, 4);
        const size_t size = u32(at + 4), body = at + 8;
        if (id == "fmt " && body + 16 <= file.size()) {
            channels = u16(body + 2);
            bits = u16(body + 14);
        } else if (id == "data") {
            if (bits != 16 || channels == 0)
                return {};
            // A writer stopped early leaves the size unset: what is there.
            const size_t bytes = size == 0 || body + size > file.size() ? file.size() - body : size;
            std::vector<int16_t> samples(bytes / 2);
            std::memcpy(samples.data(), file.data() + body, samples.size() * 2);
            return samples;
        }
        at = body + size + (size & 1);
    }
    return {};
}

// The largest sample of `frames` frames, from `fromEnd` frames before the end.
int Peak(const std::vector<int16_t> &samples, uint16_t channels, size_t fromEnd, size_t frames) {
    const size_t total = samples.size() / channels;
    const size_t first = total > fromEnd ? total - fromEnd : 0, last = std::min(total, first + frames);
    int peak = 0;
    for (size_t i = first * channels; i < last * channels; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

// Whichever way the game ends (closing the window, or --exit-after), its voices are stopped with the usual
// few milliseconds of fade, and that fade is mixed before the device closes: what was heard ends in
// silence, not on a sample of the music. Heard by the wave writer in a real-time run, and in the capture
// of a run on the fixed-step clock.
TEST(SoundProgram, TheSoundFadesOutBeforeTheGameEnds) {
    const struct {
        bool Stepped, Close;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Stepped ? "fixed-step capture" : "real time") +
                     (c.Close ? ", closed" : ", exit-after"));
        TempDir dir;
        LinkDemoData(dir);
        WriteTextFile(dir.File("alsoft.conf"), "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                                               "[wave]\nfile=" +
                                                   dir.File("mix.wav") + "\n");
        WriteTextFile(dir.File("close.txt"), "300 close\n");
        std::string args =
            "--play 2 --seed 3 " + std::string(c.Close ? "--input-script close.txt" : "--exit-after 300");
        if (c.Stepped)
            args += " --fixed-step --sound-capture capture.wav";
        ASSERT_EQ(RunProgram(dir, args, "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + dir.File("alsoft.conf") + "'"),
                  0)
            << ReadTextFile(dir.File("run.log"));
        uint16_t channels = 0;
        const std::vector<int16_t> mix =
            WavSamples(dir.File(c.Stepped ? "capture.wav" : "mix.wav"), channels);
        ASSERT_GT(mix.size(), 44100u) << "a second at least";
        // The music plays up to the stop. On the fixed-step clock the stop is the end of the file; a
        // real-time device goes on mixing silence until it is closed, for as long as the rest of the shutdown
        // takes on a loaded machine: there the half second is the one before the last sound heard.
        size_t heardTo = mix.size() / channels;
        if (!c.Stepped)
            while (heardTo > 0 && Peak(mix, channels, mix.size() / channels - heardTo + 1, 1) <= 16)
                --heardTo;
        EXPECT_GT(Peak(mix, channels, mix.size() / channels - heardTo + 44100 / 2, 44100 / 2 - 441), 1000);
        // The last millisecond is silent.
        EXPECT_LE(Peak(mix, channels, 44, 44), 16);
    }
}

struct TPausedRun {
    std::string Capture; // the WAV file's bytes
    std::vector<int16_t> Mix;
    long GameTime = -1; // from the "play:" line
};

TPausedRun PlayLevelTwo(int stepsPerTick, int ticks, const std::string &script) {
    TempDir dir;
    LinkDemoData(dir);
    std::string args = "--play 2 --computer-hero --seed 3 --fixed-step " + std::to_string(stepsPerTick) +
                       " --exit-after " + std::to_string(ticks) + " --sound-capture mix.wav";
    if (!script.empty()) {
        WriteTextFile(dir.File("pause.txt"), script);
        args += " --input-script pause.txt";
    }
    TPausedRun run;
    EXPECT_EQ(RunProgram(dir, args), 0) << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    const size_t at = log.find(" gametime ");
    if (at != std::string::npos)
        run.GameTime = std::atol(log.c_str() + at + 10);
    run.Capture = ReadTextFile(dir.File("mix.wav"));
    uint16_t channels = 0;
    run.Mix = WavSamples(dir.File("mix.wav"), channels);
    EXPECT_EQ(channels, 2);
    return run;
}

// The root mean square (dB of full scale) of the frames from `first` on, `frames` of them.
double RmsDb(const std::vector<int16_t> &stereo, size_t first, size_t frames) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 2 * first; i < std::min(stereo.size(), 2 * (first + frames)); ++i, ++n)
        sum += static_cast<double>(stereo[i]) * stereo[i];
    return n == 0 || sum == 0 ? -200 : 10 * std::log10(sum / static_cast<double>(n) / (32768.0 * 32768.0));
}

// A pause stops the game, not the sound card: the music plays on, and so do the loops and what was playing
// when the pause began. A capture holds what a player hears, the paused time included, at the steps of a
// tick the run counts; the same run with the same pause gives the same file.
TEST(SoundProgram, ACaptureHoldsThePausedTimeAsItIsHeard) {
    const struct { int Steps, Ticks, PauseAt, ResumeAt; } cases[] = {{1, 500, 250, 400}, {4, 150, 60, 110}};
    for (const auto &c : cases) {
        SCOPED_TRACE("--fixed-step " + std::to_string(c.Steps));
        const std::string script =
            std::to_string(c.PauseAt) + " keydown 19\n" + std::to_string(c.PauseAt + 1) + " keyup 19\n" +
            std::to_string(c.ResumeAt) + " keydown 19\n" + std::to_string(c.ResumeAt + 1) + " keyup 19\n";
        const TPausedRun plain = PlayLevelTwo(c.Steps, c.Ticks, "");
        const TPausedRun paused = PlayLevelTwo(c.Steps, c.Ticks, script);
        // The game stood still for the pause...
        const long pausedSteps = static_cast<long>(c.ResumeAt - c.PauseAt) * c.Steps;
        EXPECT_NEAR(plain.GameTime - paused.GameTime, pausedSteps, 2 * c.Steps)
            << plain.GameTime << " steps played, " << paused.GameTime << " with the pause";
        // ...while the file went on as long as without it,
        EXPECT_EQ(paused.Mix.size(), plain.Mix.size())
            << paused.Mix.size() / 2 / 441 << " steps heard of " << plain.Mix.size() / 2 / 441;
        // with the music heard all through the pause.
        const size_t framesPerTick = 441u * static_cast<size_t>(c.Steps);
        const size_t quarter = framesPerTick * static_cast<size_t>(c.ResumeAt - c.PauseAt) / 4;
        for (int part = 0; part < 4; ++part)
            EXPECT_GT(RmsDb(paused.Mix, framesPerTick * static_cast<size_t>(c.PauseAt + 2) + part * quarter,
                            quarter - 2 * framesPerTick),
                      -40.0)
                << "quarter " << part << " of the pause";
        EXPECT_TRUE(PlayLevelTwo(c.Steps, c.Ticks, script).Capture == paused.Capture)
            << "the same pause gives the same capture";
    }
}

} // namespace
