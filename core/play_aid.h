// The --play test aid: the program starts a single-player level at once, as the level screen's play
// button does, skipping the intro and the logo screens.
#pragma once

#include <cstdint>
#include <string>

// Level 0..19, or PlayTutorial (core/command_line.h). The level starts on the first menu frame after
// the start-up tick.
void InstallPlayAid(int32_t level);
// Sets up the start: the hero from the first player's class and palette in "game.ini", the level's
// map file, and the start request of the next menu frame.
void RequestPlayLevel(int32_t level);
// One line on the state of the running level, printed when the program ends.
std::string PlayStateLine();
