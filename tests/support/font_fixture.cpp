/*
 * Fills the font set with solid block frames of predictable size and then builds the glyph map
 * from them, so the frames must be in place before BuildFontMap. MakeWhiteTexture supplies a
 * texture such frames can use.
 */
#include "tests/support/font_fixture.h"

#include "core/font_map.h"
#include "data/graphics_sets.h"
#include "platform/gl.h"

#include <memory>
#include <vector>

namespace {
std::unique_ptr<TFrameRec> SolidFrame(uint32_t texture, int left, int top, int width, int height) {
    auto f = std::make_unique<TFrameRec>();
    f->Left = left;
    f->Top = top;
    // Right and Bottom are inclusive: left 2 and width 6 give right 7.
    f->Right = left + width - 1;
    f->Bottom = top + height - 1;
    f->Width = static_cast<int16_t>(width);
    f->Height = static_cast<int16_t>(height);
    f->InAtlas = 1;
    f->Texture = texture;
    f->U0 = 0.0f;
    f->V0 = 0.0f;
    f->U1 = 1.0f;
    f->V1 = 1.0f;
    return f;
}
} // namespace

void BuildFixtureFont(uint32_t texture) {
    for (int i = 0; i < FontCharCount; ++i)
        FrameTable[SetFont][i] =
            SolidFrame(texture, 2, FixtureGlyphTop, FixtureGlyphWidth(i), FixtureGlyphHeight);
    GraphicsSets[SetFont].FrameCount = FontCharCount;
    FrameTable[SetMenu][16] = SolidFrame(texture, 0, 0, 32, 32);
    BuildFontMap();
}

uint32_t MakeWhiteTexture() {
    std::vector<uint8_t> white(8 * 8 * 4, 255);
    GLuint name = 0;
    gl.GenTextures(1, &name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.TexImage2D(GL_TEXTURE_2D, 0, 4, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    // There is only mipmap level 0, and the default minifying filter would need the others for the
    // texture to be complete.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return name;
}
