// A real OpenGL context on a hidden game window (SDL's offscreen driver unless the caller chose one).
#pragma once

#include "tests/support/game_state_test.h"
#include <cstdlib>
#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "render/gl_context.h"

class GlWindowTest : public GameStateTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GameConfig.ColorDepth = 32;
        ASSERT_TRUE(CreateGameWindow("Umbrathorn - Duskvorth", 800, 600, false));
        SetupOpenGL();
        ASSERT_TRUE(GlContextExists());
    }
    void TearDown() override {
        CloseOpenGL();
        QuitWindowSystem();
    }
};

// The menus' 800 x 600 space with y down, blending and the alpha test as the frame drawing sets them
// (another size: a window of that size, a unit to a pixel).
inline void SetMenuProjection(int width = 800, int height = 600) {
    gl.Viewport(0, 0, width, height);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(0, width, height, 0, -10, 1000);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Enable(GL_TEXTURE_2D);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_GREATER, 0.0f);
    gl.Disable(GL_DITHER);
}

// An opaque untextured rectangle of the given colour.
inline void FillRect(float l, float t, float r, float b, GLubyte red, GLubyte green, GLubyte blue) {
    gl.Color4ub(red, green, blue, 255);
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Vertex2f(l, t);
    gl.Vertex2f(r, t);
    gl.Vertex2f(r, b);
    gl.Vertex2f(l, b);
    gl.End();
}
