// Footsteps and footprints.
//
// A walking hero sets its feet down at two points of its walk cycle. Each step squashes beasts under the
// foot, alarms snakes, plays the step sound and leaves a print. What the feet stepped in (blood, a coded
// patch of ground, water) tints them; a tinted foot leaves a visible print that grows paler with every
// step, an untinted one a faint print only the Sleuth's sight shows. Prints fade in over 50 steps and are
// gone 5000 steps after they were made (3000 when faint).
#pragma once

#include <cstdint>
#include <span>

// The tints feet take by ground code: (r, g, b, a) each; entry 0 is blood, entry 1 the tint of a beast
// squashed underfoot.
extern const uint8_t TintColors[3][4];
// By hero class 1..7 (entry 0 unused): the offsets (along, across the walking direction) of a walking
// and of a standing foot. The feet come down at fractions of the hero's stride (HeroStride, core/players.h).
extern const int16_t FootWalkOffsets[8][2];
extern const int16_t FootStandOffsets[8][2];

// The print of hero class k is frame FootprintFrameBase + k - 1 of the effects set.
constexpr int FootprintFrameBase = 18;
constexpr int32_t FootprintLife = 5000, FaintFootprintLife = 3000, FootprintFadeIn = 50;
// A footprint event as a client receives it.
constexpr size_t FootprintEventSize = 11;
// A client keeps at most this many prints; a print event beyond it is refused. Seven heroes at their
// fastest leave fewer than half as many in a print's life.
constexpr size_t FootprintClientCapacity = 8192;

void TickFootprints();
// Called as a walking player's stride phase advances by Advance (the caller then adds it); Advance 0
// when the player stops. Nothing while the player's walk-cycle length is 0 or less.
void DetectFootsteps(int16_t Player, float &Phase, float Advance);
// The footprints of the current floor.
void DrawFootprints();
// The prints only the Sleuth sees, for his view.
void DrawSeenFootprints(int16_t Viewer, uint8_t Alpha);
// A footprint event on a network client. Nothing for a short event, a floor the map does not have or a
// walker the game does not have.
void AddFootprintNet(std::span<const uint8_t> Event);

// Parts of the above, open for the tests.
// Tints the feet of a foot set down at (X, Y) from a coded patch of ground or a beast's remains.
void FootTintAt(int32_t Floor, int32_t X, int32_t Y, int16_t Player, uint8_t Side, bool Both);
// Appends a print; StepAngle in radians.
void AddFootprint(int32_t Floor, int32_t X, int32_t Y, uint16_t HeroClass, uint16_t Player,
                  const uint8_t (&Colour)[4], float StepAngle, float TintLevel, uint8_t Side);
// The alpha of a print in the normal pass before AlphaTable (0 for a faint print).
int32_t FootprintAlpha(int32_t ColourAlpha, float Strength, int32_t Age);
// The alpha of a print in the Sleuth's pass before his sight level, and whether it is drawn white.
int32_t SeenFootprintAlpha(float Strength, int32_t Age, bool &White);
