// The end of a level: the last game picture zooms into the point where the hero stood, turning and
// fading, over a spinning textured tunnel; after 1.5 seconds the first picture of the menu rises from the
// depth of the tunnel, and after 2.5 seconds the menu goes on.
#pragma once

#include <cstdint>

constexpr int BhPhaseCount = 101;
constexpr int16_t BhDuration = 250;

struct TBhEffect {
    float Phases[BhPhaseCount] = {}; // texture phase of each tunnel ring boundary
    float Speed = 0.0f;              // added to every phase per step
    uint32_t Texture = 0;            // the "BH_Eff" picture
    int16_t X = 0, Y = 0;            // the point the old picture zooms into
};

extern int16_t BhTime; // 10-ms steps since the start
extern TBhEffect BhEffect;
extern float BhSpin; // the tunnel's turn in degrees, kept from one effect to the next
extern float BhTwist;

// Starts the effect about the point (X, Y) of the 800 x 600 space; the window as shown is the old picture.
void SetupBhEffect(int16_t X, int16_t Y);
// One tick; at the end the game is in the menu, on the screen that follows the level.
void RunBhEffect();
// One 10-ms step of the tunnel.
void BhEffectStep();
// The effect's picture at time t (0..250) without showing it.
void DrawBhEffectFrame(int32_t t);
void DrawBhTunnel();
void DrawBhOldScreen(uint8_t Alpha, int16_t X, int16_t Y, float Scale, float Angle);
void DrawBhNewScreen(uint8_t Alpha, float F);
// The menu screen the game goes on with after a level: the main menu or the match results in a network
// game, the level screen after the tutorial, else the level's results.
uint16_t ScreenAfterLevel();
