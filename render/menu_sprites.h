// Two-dimensional primitives of the menus, the waiting screens, the pointer and the tutorial: a frame
// placed by its canvas's top-left corner (plain, centred, clipped, zoomed, stretched), framed panels and
// the pointer tests. They draw in whatever projection the caller has set up.
#pragma once

#include <cstdint>

#include "render/clip_rect.h"

void DrawSprite(int16_t Set, int16_t Frame, int16_t X, int16_t Y, uint8_t R, uint8_t G, uint8_t B, uint8_t A,
                uint8_t CentreX);
void DrawSpriteCentered(int16_t Set, int16_t Frame, int16_t X, int16_t Y, uint8_t R, uint8_t G, uint8_t B,
                        uint8_t A);
void DrawSpriteAligned(int16_t Set, int16_t Frame, int16_t X, int16_t Y, uint8_t R, uint8_t G, uint8_t B,
                       uint8_t A, uint8_t CentreX, uint8_t CentreY);
void DrawSpriteInRect(int16_t Set, int16_t Frame, int16_t X, int16_t Y, uint8_t R, uint8_t G, uint8_t B,
                      uint8_t A, uint8_t Centre, const TClipRect &Clip);
void DrawSpriteZoomF(int16_t Set, int16_t Frame, float X, float Y, uint8_t R, uint8_t G, uint8_t B, uint8_t A,
                     uint8_t CentreX, float Zoom);
void DrawSpriteStretchF(int16_t Set, int16_t Frame, float X, float Y, uint8_t R, uint8_t G, uint8_t B,
                        uint8_t A, uint8_t AboutCentre, float ScaleX, float ScaleY);
// Placed by the frame's anchor, taken as canvas point (255, 255).
void DrawSpriteScaledF(int16_t Set, int16_t Frame, float X, float Y, uint8_t R, uint8_t G, uint8_t B,
                       uint8_t A, float Scale);
// Binds the texture of (Set, Frame) but draws frame K - 1 of the "Menu_Heroes" set.
void DrawSubFrame(int16_t Set, int16_t Frame, int16_t X, int16_t Y, uint8_t R, uint8_t G, uint8_t B,
                  uint8_t A, uint8_t K);

// A framed panel: a black translucent fill and four bands fading inwards from a dark edge.
void DrawPanel(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t W);
void DrawPanelAlpha(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t W, uint8_t FillAlpha);

// Pointer tests, all bounds inclusive.
bool MouseInRect(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);
// True only on the update on which the pointer moved into the rectangle.
bool MouseEnteredRect(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);
