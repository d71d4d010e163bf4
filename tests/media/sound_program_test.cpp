// The program with and without a sound device.
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundProgram, WithoutASoundDeviceTheGameRunsSilent) {
    TempDir dir;
    LinkDemoData(dir);
    // No output the sound library knows: no device opens.
    ASSERT_EQ(RunProgram(dir, "--exit-after 100 --fixed-step --seed 3 --sound-check", "ALSOFT_DRIVERS=none"),
              0)
        << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_NE(log.find("the sound engine failed (error 1); the game plays silent"), std::string::npos) << log;
}

} // namespace
