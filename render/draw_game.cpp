// Frame drawing is not built yet: a game frame clears the window and shows it.
#include "render/draw_game.h"

#include "platform/gl.h"
#include "platform/window.h"

void Draw_Game() {
    if (!GlContextExists())
        return;
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SwapGameWindow();
}
