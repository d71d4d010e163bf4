// The program's sound: without a sound device, and a real-time run's mix written by OpenAL's wave writer.
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

} // namespace
