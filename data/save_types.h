// The saved hero record, shared by the save files, the menu and the level exit.
#pragma once

#include <cstdint>
#include <string>

struct tSP_SaveGame {
    std::string Name;         // at most 255 characters in a file
    uint8_t Hero = 0;         // hero class 1..7
    uint8_t Palette = 0;      // colour variant 0..2
    uint8_t LevelReached = 0; // highest campaign level reached, 0..20
    uint8_t Points = 0;       // level-up points not yet spent
    uint8_t StrengthPoints = 0;
    uint8_t SpeedPoints = 0;
    uint8_t Level = 0;       // campaign level to play next, 0..19
    uint8_t WorldVideos = 0; // world introduction videos already shown, 0..4
    uint8_t Difficulty = 0;  // 0..2
};
