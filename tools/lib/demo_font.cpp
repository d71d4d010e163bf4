#include "tools/lib/demo_font.h"

#include <algorithm>
#include <cmath>

#include "core/font_map.h"
#include "tools/lib/demo_graphics.h"

#ifdef DUSKVORTH_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace {

// A letter's shadow, one pixel down and right, is this much of the letter's coverage.
constexpr int ShadowAlphaPercent = 55;

} // namespace

#ifdef DUSKVORTH_HAVE_FREETYPE

namespace {

// The bold cut stays legible when tinted and drawn over busy pictures; the regular cut is the spare.
const char *const FontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// Coverage of one rendered glyph on the canvas grid (0..255), plus the pen advance in pixels.
struct TGlyphCoverage {
    std::vector<uint8_t> Alpha = std::vector<uint8_t>(FontGlyphCanvas * FontGlyphCanvas, 0);
    int Advance = 0;

    uint8_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= FontGlyphCanvas || y >= FontGlyphCanvas)
            return 0;
        return Alpha[static_cast<size_t>(y) * FontGlyphCanvas + x];
    }
};

bool RenderCoverage(FT_Face face, uint32_t codePoint, TGlyphCoverage &out) {
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap &bmp = slot->bitmap;
    if (bmp.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    out.Advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // A glyph reaching left of the pen is moved right onto it: the text draws from the box's left edge.
    const int x0 = FontGlyphPenX + std::max(slot->bitmap_left, 0);
    const int y0 = FontGlyphBaseline - slot->bitmap_top;
    for (unsigned row = 0; row < bmp.rows; ++row)
        for (unsigned col = 0; col < bmp.width; ++col) {
            const int x = x0 + static_cast<int>(col), y = y0 + static_cast<int>(row);
            if (x < 0 || y < 0 || x >= FontGlyphCanvas || y >= FontGlyphCanvas)
                continue;
            out.Alpha[static_cast<size_t>(y) * FontGlyphCanvas + x] =
                bmp.buffer[static_cast<ptrdiff_t>(row) * bmp.pitch + col];
        }
    return true;
}

// White letter over a dark shadow one pixel down and right, composited into one straight-alpha pixel.
TFc3FrameData GlyphFrame(int i, const TGlyphCoverage &g) {
    TFrameCanvas c(FontGlyphCanvas, FontGlyphCanvas, 0, 0);
    for (int y = 0; y < FontGlyphCanvas; ++y)
        for (int x = 0; x < FontGlyphCanvas; ++x) {
            const int ink = g.At(x, y);
            const int shadow = g.At(x - 1, y - 1) * ShadowAlphaPercent / 100;
            const int alpha = ink + shadow * (255 - ink) / 255;
            if (alpha == 0)
                continue;
            const auto grey = static_cast<uint8_t>((255 * ink + alpha / 2) / alpha);
            c.Set(x, y, TInk::Rgb(grey, grey, grey, static_cast<uint8_t>(alpha)));
        }
    TFc3FrameData f = MakeFc3Frame(DemoFrameName("Font de", i), c, FontGlyphCanvas, FontGlyphCanvas);
    // The box runs from the pen to past the advance (the width value is the box width plus one and
    // the pen moves by it less 4), so the transparent side bearings keep the face's spacing.
    f.Left = std::min(f.Left, FontGlyphPenX);
    f.Right = std::max(f.Right, f.Left + g.Advance + 2);
    return f;
}

} // namespace

namespace {
// The first face of FontFiles that loads, at the pixel size; nullptr (nothing to free) when none does.
FT_Face OpenDemoFace(FT_Library library, int pixelSize) {
    FT_Face face = nullptr;
    for (const char *file : FontFiles)
        if (FT_New_Face(library, file, 0, &face) == 0)
            break;
    if (face != nullptr && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Face(face);
        face = nullptr;
    }
    return face;
}
} // namespace

bool RenderDemoText(const std::string &text, int pixelSize, TTextCoverage &out) {
    out = TTextCoverage{};
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = OpenDemoFace(library, pixelSize);
    bool ok = face != nullptr;
    if (ok) {
        const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
        const int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
        out.Baseline = ascent;
        out.Height = ascent + descent;
        // Two passes: the width first, then the letters.
        for (int pass = 0; ok && pass < 2; ++pass) {
            int pen = 0;
            FT_UInt previous = 0;
            for (char ch : text) {
                const FT_UInt index = FT_Get_Char_Index(face, static_cast<uint8_t>(ch));
                if (previous != 0 && index != 0) {
                    FT_Vector kern{};
                    if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern) == 0)
                        pen += static_cast<int>(kern.x >> 6);
                }
                previous = index;
                if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0 ||
                    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
                    ok = false;
                    break;
                }
                const FT_GlyphSlot slot = face->glyph;
                if (pass == 1) {
                    const FT_Bitmap &bmp = slot->bitmap;
                    for (unsigned row = 0; row < bmp.rows; ++row)
                        for (unsigned col = 0; col < bmp.width; ++col) {
                            const int x = pen + slot->bitmap_left + static_cast<int>(col);
                            const int y = out.Baseline - slot->bitmap_top + static_cast<int>(row);
                            if (x < 0 || y < 0 || x >= out.Width || y >= out.Height)
                                continue;
                            uint8_t &a = out.Alpha[static_cast<size_t>(y) * out.Width + x];
                            a = std::max(a, bmp.buffer[static_cast<ptrdiff_t>(row) * bmp.pitch + col]);
                        }
                }
                pen += static_cast<int>((slot->advance.x + 32) >> 6);
            }
            if (pass == 0) {
                out.Width = pen + 2;
                out.Alpha.assign(static_cast<size_t>(out.Width) * out.Height, 0);
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (!ok)
        out = TTextCoverage{};
    return ok;
}

bool RenderDemoFontGlyphs(std::vector<TFc3FrameData> &frames) {
    frames.clear();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = OpenDemoFace(library, FontGlyphPixelSize);
    bool ok = face != nullptr;
    if (ok) {
        FT_Matrix narrow{FontGlyphWidthPerMille * 0x10000 / 1000, 0, 0, 0x10000};
        FT_Set_Transform(face, &narrow, nullptr);
    }
    for (int i = 0; ok && i < FontCharCount; ++i) {
        TGlyphCoverage g;
        ok = RenderCoverage(face, Cp1250ToUnicode(FontCharList[i]), g);
        if (ok)
            frames.push_back(GlyphFrame(i, g));
    }
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok)
        frames.clear();
    return ok;
}

#else

bool RenderDemoFontGlyphs(std::vector<TFc3FrameData> &frames) {
    frames.clear();
    return false;
}

bool RenderDemoText(const std::string &, int, TTextCoverage &out) {
    out = TTextCoverage{};
    return false;
}

#endif

bool RenderDemoTextLine(const std::string &text, int pixelSize, TTextLine &line) {
    line = TTextLine{};
    TTextCoverage t;
    if (!RenderDemoText(text, pixelSize, t))
        return false;
    line.Width = t.Width + 2;
    line.Height = t.Height + 1;
    line.Baseline = t.Baseline;
    line.Ink.assign(static_cast<size_t>(line.Width) * line.Height, 0);
    line.Shadow.assign(line.Ink.size(), 0);
    for (int y = 0; y < line.Height; ++y)
        for (int x = 0; x < line.Width; ++x) {
            const size_t i = static_cast<size_t>(y) * line.Width + x;
            line.Ink[i] = t.At(x - 1, y);
            line.Shadow[i] = static_cast<uint8_t>(t.At(x - 2, y - 1) * ShadowAlphaPercent / 100);
        }
    return true;
}
