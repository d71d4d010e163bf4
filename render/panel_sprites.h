// One frame drawn as one screen-space quad: the status panel's pieces (tinted by the loaded world),
// flipped, rotated and scaled sprites for icons and effects over the view, and the mana gauge.
// Frame bounds are canvas positions whose point (256, 256) is the anchor.
#pragma once

#include <cstdint>

#include "data/graphics_sets.h"

// The panel's tint for the loaded map's world.
void WorldPanelTint(uint8_t &Red, uint8_t &Green, uint8_t &Blue);

void DrawPanelSprite(const TFrameRec &Frame, int32_t X, int32_t Y, bool FlipX, bool FlipY, uint8_t Alpha);
void DrawPanelSpriteScaled(const TFrameRec &Frame, float X, float Y, bool FlipX, bool FlipY, uint8_t Alpha,
                           float Scale);
void DrawSpriteColorFlip(const TFrameRec &Frame, int32_t X, int32_t Y, bool FlipX, bool FlipY, uint8_t Red,
                         uint8_t Green, uint8_t Blue, uint8_t Alpha);
// Flips by mirroring the rectangle about (X, Y), never by swapping texture coordinates.
void DrawSpriteFlip(const TFrameRec &Frame, int32_t X, int32_t Y, bool FlipX, bool FlipY, uint8_t Red,
                    uint8_t Green, uint8_t Blue, uint8_t Alpha);
void DrawSpriteRotated(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                       uint8_t Alpha, float Angle);
// Scale 256 = full size, about the anchor.
void DrawSpriteScaled(const TFrameRec &Frame, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                      uint8_t Alpha, int16_t Scale);
// Scale 255 = full size, about the box's centre.
void DrawSpriteScaledCentered(const TFrameRec &Frame, float X, float Y, uint8_t Red, uint8_t Green,
                              uint8_t Blue, uint8_t Alpha, int16_t Scale);
void DrawSpriteWhite(const TFrameRec *Frame, int16_t X, int16_t Y);
void DrawSpriteShifted(const TFrameRec &Frame, float X, float Y);
void DrawSpriteTinted(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t Red, uint8_t Green, uint8_t Blue);

// The mana bar's vertical gauge with its cap sprite riding on the top edge.
void DrawPanelBar(int32_t X, int32_t Y, int16_t FrameIndex, float Percent);
