// The logo screens after the intro: two pictures, each uncovered and covered again by a wavy black mask of
// 31 x 11 nodes that fade in four patterns, with their sound; Esc ends them early once the settings file
// allows it, and the main menu comes in from black.
#pragma once

#include <cstdint>

constexpr int LogoGridColumns = 31;
constexpr int LogoGridRows = 11;
constexpr int32_t LogoEndTime = 1339;

struct TLogoNode {
    float X = 0, Y = 0;
    int32_t Alpha = 0;
};

extern int32_t LogoTime; // 0..1339 logo units
extern float LogoClock;
extern float LogoSpeed; // logo units per 10-ms step
extern int32_t LogosSoundHandle;
extern TLogoNode LogoGrid[LogoGridColumns][LogoGridRows];

void StartLogos();
// One tick of the sequence; ends it when the time is up.
void RunLogos();
// The next tick ends the sequence.
void SkipLogos();
void EndLogos();

// The picture and the mask for the current LogoTime.
void DrawLogos();
// A frame of a graphics set as a textured quad at (X, Y), or centred on it.
void DrawLogoFrame(int16_t Set, int16_t Frame, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                   uint8_t Alpha, bool Centred);
// Works out the mask's nodes for the phase's local time and draws it.
void DrawLogoGrid(int32_t LocalTime, int32_t Phase);
// The mask's nodes alone (positions and alphas), as DrawLogoGrid works them out.
void ComputeLogoGrid(int32_t LocalTime, int32_t Phase);
