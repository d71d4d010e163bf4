/*
 * Builds the demo graphics files in memory and appends them to the paks: the heroes first, then
 * one true-colour file for each row of TrueColourSets. For each row TrueColourSet draws the frames
 * in index order, and the encoded bytes go to AddFile. It asks the specialised drawing modules
 * first and falls back to the simple shapes drawn here, so a set gets its full frame count even
 * where no module claims a frame. DemoFrameCount reads the same table, which keeps the reported
 * and the written counts equal.
 */
#include "tools/lib/demo_graphics.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "data/graphics_format.h"
#include "tools/lib/demo_beasts.h"
#include "tools/lib/demo_effect_pictures.h"
#include "tools/lib/demo_fog.h"
#include "tools/lib/demo_font.h"
#include "tools/lib/demo_hero_items.h"
#include "tools/lib/demo_heroes.h"
#include "tools/lib/demo_menu_graphics.h"
#include "tools/lib/demo_menu_scene.h"
#include "tools/lib/demo_paks.h"
#include "tools/lib/demo_panel_graphics.h"
#include "tools/lib/demo_player_effects.h"
#include "tools/lib/demo_water.h"
#include "tools/lib/graphics_writers.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// True-colour start-up sets and their frame counts.
const struct {
    const char *file;
    // For "Font de" this must also equal the number of rendered glyphs, or the block glyphs are
    // used instead.
    int frames;
} TrueColourSets[] = {
    {"Menu_Heroes", DemoPortraitCount},
    {"Menu_Postawy Eff", 8},
    {"Menu_Eff", DemoMenuEffFrameCount},
    {"Menu_Map", DemoMenuMapFrameCount},
    {"Effects", DemoEffectsFrameCount},
    {"Beasts", DemoBeastFrameCount},
    {"Game_Menu_Single", 34},
    {"Game_Menu_Split", 34},
    {"Font de", 138},
    {"ShadeMask", 1},
    {"BH_Eff", 1},
    {"MapKeys", 27},
    {"Game_Menu_Xixty", 7},
    {"Menu", DemoMenuFrameCount},
    {"Menu_GH", DemoMenuIconFrameCount},
    {"xCursors", 4},
    {"Logos", DemoLogoCount},
    {"Effects2", 26},
};

uint8_t Clamp8(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A hue wheel colour for index i of n.
TInk Hue(int i, int n, uint8_t a = 255) {
    // The channels are cosines a third of a turn apart (2.094 is about 2 * Pi / 3), each within
    // 18..238; index 0 gives (238, 74, 74). An n of 0 would divide by zero, hence the 1.
    const double h = 2 * Pi * i / (n > 0 ? n : 1);
    return TInk::Rgb(Clamp8(128 + static_cast<int>(110 * std::cos(h))),
                     Clamp8(128 + static_cast<int>(110 * std::cos(h - 2.094))),
                     Clamp8(128 + static_cast<int>(110 * std::cos(h + 2.094))), a);
}

void AddFile(DemoPakContents &paks, const std::string &fileName, std::vector<uint8_t> bytes) {
    paks.Pak25.push_back(PakFile{PakEntryName(fileName), std::move(bytes)});
}

// An anchored figure: a badge around (256, 256) whose look varies with the frame index.
TFc3FrameData AnchoredFrame(const std::string &file, int i, int n, int radius) {
    TFrameCanvas c(2 * radius + 8, 2 * radius + 8, 256 - radius - 4, 256 - radius - 4);
    c.FillCircle(256, 256, radius, Hue(i, n, 230));
    c.FillRect(256 - radius / 2, 256 - radius / 3, 256 + radius / 2, 256 + radius / 3, Hue(i + n / 2, n));
    // The white hand turns clockwise once over the set: frame 0 points up, frame n / 4 to the
    // right.
    c.Line(256, 256, 256 + static_cast<int>(radius * std::sin(2 * Pi * i / n)),
           256 - static_cast<int>(radius * std::cos(2 * Pi * i / n)), TInk::Rgb(255, 255, 255));
    c.Outline(TInk::Rgb(20, 20, 20, 160));
    return MakeFc3Frame(DemoFrameName(file, i), c);
}

TFc3FrameData FontGlyph(int i) {
    // White glyphs with alpha; rows 8..20 of a 32 x 32 canvas, widths 4..9.
    const int w = 4 + (i * 7) % 6;
    TFrameCanvas c(16, 32, 0, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || x == w - 1 || y == 0 || y == 11;
            // Multiplying by a large odd constant scatters the index over the bits, and the shift
            // picks one per pixel, staying within 0..28. Index 0 has no bits set, so that glyph is
            // a bare frame.
            const bool bit = ((i * 2654435761u) >> ((x + y * 3) % 29)) & 1u;
            if (edge || bit)
                c.Set(1 + x, 8 + y, TInk::Rgb(255, 255, 255, edge ? 255 : 180));
        }
    return MakeFc3Frame(DemoFrameName("Font de", i), c, 32, 32);
}

TFc3FrameData Cursor(int i) {
    // The plain arrow is the menus' pointer; the hot spot is the anchor; frame 3 repeats frame 1.
    if (i == 0)
        return DemoMenuPointer(DemoFrameName("xCursors", i));
    // Only the look is shared; the stored name below still uses i, so frames 1 and 3 keep separate
    // names.
    const int look = i == 3 ? 1 : i;
    TFrameCanvas c(24, 24, 256, 256);
    const TInk body = look == 1 ? TInk::Rgb(230, 180, 120) : TInk::Rgb(140, 200, 255);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x <= y / 2 + 1 && x < 12; ++x)
            c.Set(256 + x, 256 + y, body);
    c.Outline(TInk::Rgb(0, 0, 0));
    return MakeFc3Frame(DemoFrameName("xCursors", i), c);
}

TFc3FrameData ShadeMask() {
    // A soft red blob around the hero's figure on a black 128 x 128 square.
    TFrameCanvas c(128, 128, 192, 162);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // Distance from the blob's centre, 1 on an ellipse 40 wide and 55 high in half axes.
            // Red falls from 255 at the centre to 0 there, for example 127 at 20 pixels to the
            // side; beyond it the negative value clamps to black.
            const double dx = (x - 64) / 40.0, dy = (y - 50) / 55.0, d = std::sqrt(dx * dx + dy * dy);
            c.Set(192 + x, 162 + y, TInk::Rgb(Clamp8(static_cast<int>(255 * (1.0 - d))), 0, 0));
        }
    return MakeFc3Frame(DemoFrameName("ShadeMask", 0), c);
}

std::vector<TFc3FrameData> TrueColourSet(const std::string &file, int n) {
    std::vector<TFc3FrameData> frames;
    // Real letters when a TrueType face can be rendered; the block glyphs otherwise.
    if (file == "Font de" && RenderDemoFontGlyphs(frames) && static_cast<int>(frames.size()) == n)
        return frames;
    // Rendering may have succeeded with a different count, and those frames must not precede the
    // fallback ones.
    frames.clear();
    for (int i = 0; i < n; ++i) {
        TFc3FrameData panelFrame;
        // The first match wins, and each pass pushes exactly one frame, so position equals index.
        // The IsDemo tests must guard their painters: DemoHeroItemFrame, for one, would draw fire
        // for index 45.
        if (DemoPanelFrame(file, i, panelFrame) || DemoMenuFrame(file, i, panelFrame) ||
            DemoMenuSceneFrame(file, i, panelFrame) || DemoEffectPicture(file, i, panelFrame))
            frames.push_back(std::move(panelFrame));
        else if (file == "Font de")
            frames.push_back(FontGlyph(i));
        else if (file == "xCursors")
            frames.push_back(Cursor(i));
        else if (file == "ShadeMask")
            frames.push_back(ShadeMask());
        else if (IsDemoHeroItemFrame(file, i))
            frames.push_back(DemoHeroItemFrame(i));
        else if (IsDemoWaterFrame(file, i))
            frames.push_back(DemoWaterFrame(i));
        else if (file == "Beasts")
            frames.push_back(DemoBeastFrame(i));
        else if (IsDemoFogFrame(file, i))
            frames.push_back(DemoFogFrame(i));
        else if (IsDemoPlayerEffectFrame(file, i))
            frames.push_back(DemoPlayerEffectFrame(i));
        else
            frames.push_back(AnchoredFrame(file, i, n, 10 + (i * 5) % 22));
    }
    return frames;
}

} // namespace

std::string DemoFrameName(const std::string &setFile, int index) {
    std::string name;
    for (char ch : setFile) {
        // For example, ("Menu_Postawy Eff", 3) becomes "menu_postawy_eff_003.ppq".
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
        name += ch == ' ' ? '_' : ch;
    }
    char number[16];
    std::snprintf(number, sizeof number, "_%03d.ppq", index);
    return name + number;
}

int DemoFrameCount(const std::string &setFile) {
    for (const auto &s : TrueColourSets)
        if (setFile == s.file)
            return s.frames;
    return 0;
}

bool AddDemoGraphics(DemoPakContents &paks) {
    try {
        AddDemoHeroes(paks);
        for (const auto &s : TrueColourSets)
            AddFile(paks, std::string(s.file) + gfxfmt::ExtTrueColour,
                    WriteFc3File(TrueColourSet(s.file, s.frames)));
    } catch (const std::exception &e) {
        // Files appended before the exception stay in the paks, so after false the contents are
        // incomplete.
        std::fprintf(stderr, "demo graphics: %s\n", e.what());
        return false;
    }
    return true;
}
