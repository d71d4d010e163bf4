// The real program run headless from a test: copied into a temporary folder (so what it writes stays
// there) with the demo data's archives linked into its data folder.
#pragma once

#include <string>
#include <sys/types.h>

#include "tests/support/temp_dir.h"

// Runs the game binary in the folder with the given arguments; its output goes to run.log there.
// Returns the exit status, -1 when it did not exit normally. `env` (NAME=value words) comes last in its
// environment, so it may replace the headless defaults.
int RunProgram(const TempDir &dir, const std::string &args, const std::string &env = "");
// A plain start shows the logo screens (893 steps) and the transition into the main menu (100 steps) first.
constexpr int IntoMenuSteps = 893 + 100;
// The end-of-level effect between a level and the screen after it.
constexpr int EndEffectSteps = 250;
// The ticks that `steps` take at `stepsPerTick` steps a tick, with two to spare.
int TicksFor(int steps, int stepsPerTick);
// An input script with `ticks` added to the tick of each of its lines.
std::string Delayed(const std::string &script, int ticks);
// The same, started beside the test: the process of the program (a group of its own).
pid_t StartProgram(const TempDir &dir, const std::string &args, const std::string &env = "");
// A tool of this build (tools/bin) started beside the test in the folder, its output going to `log`
// there: its process (a group of its own).
pid_t StartTool(const TempDir &dir, const std::string &tool, const std::string &args, const std::string &log);
// Waits for a started program at most `ms` milliseconds; its exit status, or -1 when it did not exit
// normally or in time (it is then killed, with its group).
int WaitProgram(pid_t pid, int ms);
// A data folder beside the program that reads the demo data's archives and keeps what the game writes.
void LinkDemoData(const TempDir &dir);
// Adds the demo data's videos and subtitle pictures to that folder (without them the intro is skipped).
void LinkDemoVideos(const TempDir &dir);
