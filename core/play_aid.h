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

// --computer-hero: the hero of a level started by --play is a computer player too, at the hero's
// difficulty, so the level plays itself.
extern bool ComputerHeroAid;
// --exit-at-level-end: when a level ends, LevelEndLine() is kept and the program quits normally at the
// end of that tick.
void InstallLevelEndAid();
// Whether a level has ended since the aid was installed, and the line kept then.
bool LevelEnded();
const std::string &KeptLevelEndLine();
// "level-end: winner "NAME" class C steps S hash H", or "level-end: no winner steps S hash H": the
// winner's name and class, the steps played (GameTime) and GameStateHash in 16 hex digits.
std::string LevelEndLine();
// A 64-bit hash of the game state: the players' positions, mana and inventories; the beasts; the item
// bags; the containers; the random generator's seed.
uint64_t GameStateHash();
