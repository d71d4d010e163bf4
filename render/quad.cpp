/*
 * Sends quads to GL in immediate mode and keeps BoundTexture in step with the binds made here.
 * Callers bind first, then emit, since GL does not allow a texture bind between Begin and End.
 */
#include "render/quad.h"

#include "platform/gl.h"
#include "render/gl_context.h"
#include "render/nearest_texels.h"

void BindTextureOnce(uint32_t texture) {
    // Compared as signed because BoundTexture may be -1, meaning that the next bind must go
    // through.
    if (static_cast<int32_t>(texture) != BoundTexture) {
        gl.BindTexture(GL_TEXTURE_2D, texture);
        BoundTexture = static_cast<int32_t>(texture);
    }
}

void BindSpriteTexture(uint32_t texture) {
    BindTextureOnce(texture);
    // A page a 1:1 panel piece left sampled nearest is linear again for whatever is drawn from it now.
    if (SomePageNearest)
        SampleLinearly(texture);
}

void EmitQuadI(int x0, int y0, int x1, int y1, float u0, float v0, float u1, float v1, uint8_t r, uint8_t g,
               uint8_t b, uint8_t a) {
    gl.Begin(GL_TRIANGLE_FAN);
    // Set once, the colour stays current for the four vertices.
    gl.Color4ub(r, g, b, a);
    gl.TexCoord2f(u0, v0);
    gl.Vertex2i(x0, y0);
    gl.TexCoord2f(u1, v0);
    gl.Vertex2i(x1, y0);
    gl.TexCoord2f(u1, v1);
    gl.Vertex2i(x1, y1);
    gl.TexCoord2f(u0, v1);
    gl.Vertex2i(x0, y1);
    gl.End();
}

void EmitQuadF(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, uint8_t r,
               uint8_t g, uint8_t b, uint8_t a) {
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(r, g, b, a);
    gl.TexCoord2f(u0, v0);
    gl.Vertex2f(x0, y0);
    gl.TexCoord2f(u1, v0);
    gl.Vertex2f(x1, y0);
    gl.TexCoord2f(u1, v1);
    gl.Vertex2f(x1, y1);
    gl.TexCoord2f(u0, v1);
    gl.Vertex2f(x0, y1);
    gl.End();
}

void EmitFanF(const TFanCorner (&corners)[4], uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(r, g, b, a);
    // Corners must run around the outline: the fan forms triangles 0-1-2 and 0-2-3, and a crossed
    // order would fold the quad.
    for (const TFanCorner &c : corners) {
        gl.TexCoord2f(c.U, c.V);
        gl.Vertex2f(c.X, c.Y);
    }
    gl.End();
}
