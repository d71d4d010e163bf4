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

// Windows-1250, codes 0x80..0xFF (0 where the code page has no character).
// clang-format off
const uint16_t Cp1250High[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
// clang-format on

// A letter's shadow, one pixel down and right, is this much of the letter's coverage.
constexpr int ShadowAlphaPercent = 55;

} // namespace

uint32_t Cp1250ToUnicode(uint8_t code) {
    if (code < 0x80)
        return code;
    return Cp1250High[code - 0x80];
}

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
