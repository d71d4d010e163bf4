#pragma once
// The tests that need a real X server run part of their own program under xvfb-run.
#include <string>

// True when a program of that name is on the PATH.
bool ProgramOnPath(const std::string &name);

// The path of the running test program.
std::string SelfPath();

// Runs this test program's tests that match Filter in a child under xvfb-run (a 1024x768 screen, the SDL
// X11 driver), with Variables ("NAME=value ...") set and every test of the filter run, whatever shard of
// the tests the parent runs. The child's output goes to LogPath; the shell's status is returned.
int RunSelfUnderXvfb(const std::string &Variables, const std::string &Filter, const std::string &LogPath);
