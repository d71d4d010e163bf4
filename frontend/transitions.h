// Screen transitions: every change between whole screens shows one second of an animated change from the
// screen as it was (the source picture) to the first frame of the new screen (the target picture), in one
// of three styles taken in turn: a spin, a star and a fall into the depth. The two pictures, the drawing
// spaces and the capture of a drawn frame serve the logo screens and the end-of-level effect as well.
#pragma once

#include <cstdint>

// 512 x 512 RGB pictures of the screen (0 when none).
extern uint32_t TransitionFromTexture;
extern uint32_t TransitionToTexture;
extern int32_t TransitionProgress;  // 10-ms steps done, 0..100
extern int32_t TransitionStyle;     // 0 spin, 1 star, 2 depth; -1 before the first transition
extern int16_t TransitionDirection; // the spin's sense, +1 or -1
extern uint8_t PlayOutroAfterTransition;
// The draw buffer of the last effect frame, read back by the capture (0: the back buffer).
extern int32_t CaptureReadBuffer;

constexpr int32_t TransitionSteps = 100;

// The source is the window as shown; the target is captured from the next frame drawn.
void StartTransition();
// The source is black; the target is captured from the next frame drawn.
void StartTransitionFromBlack();
// The source is the window as shown and the target black; once it ends outside a network game, the
// current hero's ending video plays.
void StartOutroTransition();
// One tick of the running transition.
void RunTransition();

// Reads the frame just drawn, not yet shown, into TransitionToTexture.
void CaptureScreenTexture();
// A new black picture, named in Texture (the older one is deleted).
void ClearTransitionTexture(uint32_t &Texture);
void DeleteTransitionTextures();

// The 800 x 600 effect space with y down over the whole window, cleared to black.
void SetupEffect2D();
// Multiplies the effect frustum (near 0.8, far 100000) onto the current matrix.
void SetEffectFrustum(int32_t Width, int32_t Height);
// The effect space seen in perspective from 1000 units in front of the screen plane, cleared to black.
void SetupEffect3D();
// A camera at Eye looking at Centre, multiplied onto the current matrix.
void MultLookAt(float EyeX, float EyeY, float EyeZ, float CentreX, float CentreY, float CentreZ, float UpX,
                float UpY, float UpZ);
// Finishes the frame's drawing, records its draw buffer for the capture and shows it.
void PresentEffectFrame();

// The styles at the current progress.
void DrawSpinTransition();
void DrawStarTransition();
void DrawDepthTransition();
