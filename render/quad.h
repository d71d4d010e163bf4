// Emitting one textured, single-coloured quad as a triangle fan: the sprite primitives' common step.
#pragma once

#include <cstdint>

#include "data/graphics_sets.h"

// Binds the texture unless it is the one bound last (BoundTexture), and records it.
void BindTextureOnce(uint32_t texture);
// BindTextureOnce, and a page the status panel left sampled nearest is sampled linearly again.
void BindSpriteTexture(uint32_t texture);

// Corners top-left, top-right, bottom-right, bottom-left with (u0, v0), (u1, v0), (u1, v1), (u0, v1).
void EmitQuadI(int x0, int y0, int x1, int y1, float u0, float v0, float u1, float v1, uint8_t r, uint8_t g,
               uint8_t b, uint8_t a);
void EmitQuadF(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, uint8_t r,
               uint8_t g, uint8_t b, uint8_t a);

// Four float corners in fan order with their texture coordinates.
struct TFanCorner {
    float X, Y, U, V;
};
void EmitFanF(const TFanCorner (&corners)[4], uint8_t r, uint8_t g, uint8_t b, uint8_t a);
