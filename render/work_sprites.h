// Hero and shadow frames drawn through the two 128 x 128 work textures: each call decodes the frame's
// pixel stream into the work buffer (with a palette of the caller's choice, only the pixels whose tag
// lies in a range, tinted, faded or as a soft glowing silhouette), uploads that box and draws it as one
// quad. X and Y are the view coordinates of the frame's anchor.
#pragma once

#include <cstdint>

#include "data/graphics_sets.h"

// Decodes a shadow frame (into AlphaWorkBuffer) or a paletted frame (into WorkBuffer) as a packed box
// BoxWidth texels wide. Only pixels with TagMin <= tag <= TagMax get an alpha; Tint mixes the tagged
// pixels towards dark red. Palette nullptr uses the frame's own.
void DecodeSpriteToWork(const TFrameRec &Frame, int32_t BoxWidth, int32_t TagMin, int32_t TagMax, bool Tint,
                        const uint8_t *Palette);
// A paletted frame at most 62.5 % opaque, an eighth less per tag step below TagMax, never below
// (255 - FadeBase) div 2. Nothing is decoded when TagMin equals TagMax.
void DecodePalettedFade(const TFrameRec &Frame, int32_t BoxWidth, int32_t TagMin, int32_t TagMax,
                        uint8_t FadeBase, const uint8_t *Palette);
// Grows a grey fringe two texels wide around the opaque texels of an RGBA box, in place.
void SoftenWorkBuffer(uint8_t *Buffer, int32_t Width, int32_t Height);

void DrawSpriteWorkTinted(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t Red, uint8_t Green,
                          uint8_t Blue, uint8_t Alpha, int32_t TagMin, int32_t TagMax,
                          const uint8_t *Palette);
void DrawSpriteWorkMode(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t Red, uint8_t Green,
                        uint8_t Blue, uint8_t Alpha, bool Tint, const uint8_t *Palette);
void DrawSpriteWorkAlpha(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t Red, uint8_t Green,
                         uint8_t Blue, uint8_t AlphaIndex, int32_t TagMin, int32_t TagMax, uint8_t FadeBase,
                         const uint8_t *Palette);
// A shadow frame in black.
void DrawSpriteWorkMask(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t AlphaIndex,
                        const uint8_t *Palette);
// A soft glowing silhouette of the tagged pixels, at half the alpha.
void DrawSpriteGlow(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                    uint8_t AlphaIndex, int32_t TagMin, int32_t TagMax, const uint8_t *Palette);
// A glowing silhouette scaled about the anchor (Scale 256 = natural size).
void DrawSpriteGlowScaled(const TFrameRec &Frame, int16_t X, int16_t Y, uint8_t Red, uint8_t Green,
                          uint8_t Blue, uint8_t AlphaIndex, int16_t Scale, const uint8_t *Palette);
