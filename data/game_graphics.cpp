/*
 * Builds the start-up graphics load as an ordered list of closures, each naming a file, a set and
 * a first slot, which can be run in one go or a few at a time. Steps that share a set depend on
 * their order, since each file read replaces the set's frame count. The loaders' results are
 * dropped, so a damaged file does not stop the steps after it.
 */
#include "data/game_graphics.h"

#include "core/err_sites.h"
#include "core/game_state.h"
#include "data/graphics_files.h"
#include "data/graphics_sets.h"
#include "data/screenshots.h"
#include "data/texture_list.h"
#include "platform/gl.h"

#include <functional>
#include <string>
#include <vector>

void ClearGraphicsSetFrameCounts() {
    for (TGraphicsSet &set : GraphicsSets)
        set.FrameCount = 0;
}

// Only builds the list; nothing is loaded until a step is called. The captures are copies, so
// steps stay valid after this function returns.
std::vector<std::function<void()>> StartupGraphicsSteps() {
    std::vector<std::function<void()>> steps;
    steps.push_back([] {
        SetErrSite(14);
        for (int i = 0; i < HeroPaletteCount; ++i)
            LoadPalette(HeroPaletteNames[i], HeroPalettes[i]);
    });
    for (int c = 1; c <= 7; ++c) {
        const std::string base = "hero0" + std::to_string(c);
        steps.push_back([base, c] { LoadFrameSetZ(base, c, 0); });
        steps.push_back([base, c] { LoadFrameSetZ(base + "_wait", c, 300); });
        // This file and "_run" below both start at slot 500; no hero number gets both.
        if (c == 1 || c == 5 || c == 6)
            steps.push_back([base, c] { LoadFrameSetZ(base + "_fight2", c, 500); });
        if (c == 3)
            steps.push_back([base, c] { LoadFrameSetZ(base + "_run", c, 500); });
        steps.push_back(
            [base, c] { LoadFrameSetZ(c == 6 ? std::string("hero06_Throw") : base + "_throw", c, 900); });
        steps.push_back([base, c] { LoadFrameSetZ(base + "_fight", c, 1000); });
        steps.push_back([base, c] {
            LoadShadowSet(base + "_Sh", HeroShadowSetBase + c, 0, HeroShadowFactor);
            LoadShadowSet(base + "_Sh2", HeroShadow2SetBase + c, 0, HeroShadowFactor);
        });
    }
    // Holding the bare pointer is enough because the names passed below are string literals. The
    // value of fromPaks is fixed when the list is built.
    const auto set = [&steps](const char *name, int32_t set, int32_t first, uint8_t fromPaks) {
        steps.push_back([name, set, first, fromPaks] { LoadFrameSet(name, set, first, fromPaks); });
    };
    set("Menu_Heroes", 8, 0, 1);
    set("Menu_Postawy Eff", 9, 0, 1);
    set("Effects", 20, 0, 1);
    set("Beasts", 21, 0, 1);
    set("Font de", SetFont, 0, PakGraphics);
    set("xCursors", SetCursors, CursorSetBase, 1);
    steps.push_back([] {
        LoadFrameSet("ShadeMask", SetShadeMask, 0, 1);
        // The see-through mask is cut from the shade mask before the end-of-level effect joins its set.
        if (GetFrame(SetShadeMask, 0) != nullptr)
            MakeFrameMask(SetShadeMask, 0);
        LoadFrameSet("BH_Eff", SetShadeMask, 1, 1);
        // Loading "BH_Eff" set the count from that file alone; 2 covers slot 0 (the mask) and slot
        // 1.
        GraphicsSets[SetShadeMask].FrameCount = 2;
    });
    set("Game_Menu_Xixty", 27, 0, 1);
    set("Game_Menu_Single", 22, 0, 1);
    set("Game_Menu_Split", 23, 0, 1);
    set("MapKeys", 26, 0, 1);
    set("Menu", SetMenu, 0, PakGraphics);
    set("Menu_GH", 29, 0, 1);
    set("Menu_Eff", 18, 0, 1);
    set("Menu_Map", 19, 0, 1);
    return steps;
}

void LoadStartupGraphics() {
    for (const std::function<void()> &step : StartupGraphicsSteps())
        step();
}
void DrawLoadingPanel() {}
void LoadMenuFont() {
    SetErrSite(2740);
    TextureList.LoadTextures("font", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
}

void CacheMenuTextures() {
    TextureList.CacheMenuTextures();
}
