/*
 * Loads the generated demo data through the same loaders for palettes, frame sets and shadows that
 * take real data paks, and checks frame counts, sizes and look-ups by name. The paths have to be
 * set before the paks are opened, and the paks stay open until the last check. Several files share
 * one set number and go to different first indexes, so later loads add to a set.
 */
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "data/graphics_files.h"
#include "data/graphics_names.h"
#include "data/paks.h"
#include "tests/support/graphics_fixture.h"
#include "tools/lib/demo_graphics.h"

namespace {

TEST(DemoGraphics, EveryStartUpSetLoadsFromTheDemoPaks) {
    // The demo data beside the build, written by the same generator.
    ClearGraphicsState();
    DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
    PakPath = DataPath;
    OpenDataPaks();

    for (int i = 0; i < HeroPaletteCount; ++i) {
        EXPECT_TRUE(LoadPalette(HeroPaletteNames[i], HeroPalettes[i])) << HeroPaletteNames[i];
        EXPECT_NE(nullptr, HeroPalettes[i]);
    }
    // Frames in the fight file of heroes 1 to 7, read as fight[c - 1].
    const int fight[7] = {240, 128, 240, 112, 256, 240, 272};
    for (int c = 1; c <= 7; ++c) {
        const std::string base = "hero0" + std::to_string(c);
        EXPECT_TRUE(LoadFrameSetZ(base, c, 0));
        // FrameCount tells the count of the file loaded last, not the sum for the set, so it is
        // checked before the next load.
        EXPECT_EQ(272u, GraphicsSets[c].FrameCount);
        EXPECT_TRUE(LoadFrameSetZ(base + "_wait", c, 300));
        // Index 500 holds a second fight file for heroes 1, 5 and 6 and a run file for hero 3;
        // heroes 2, 4 and 7 have neither.
        if (c == 1 || c == 5 || c == 6) {
            EXPECT_TRUE(LoadFrameSetZ(base + "_fight2", c, 500));
        }
        if (c == 3) {
            EXPECT_TRUE(LoadFrameSetZ(base + "_run", c, 500));
        }
        EXPECT_TRUE(LoadFrameSetZ(c == 6 ? "hero06_Throw" : base + "_throw", c, 900));
        EXPECT_TRUE(LoadFrameSetZ(base + "_fight", c, 1000));
        EXPECT_EQ(static_cast<uint32_t>(fight[c - 1]), GraphicsSets[c].FrameCount);
        EXPECT_TRUE(LoadShadowSet(base + "_Sh", HeroShadowSetBase + c, 0, HeroShadowFactor));
        EXPECT_TRUE(LoadShadowSet(base + "_Sh2", HeroShadow2SetBase + c, 0, HeroShadowFactor));
        // Hero frames fit the 128 x 128 work texture.
        for (int i : {0, 15, 271, 300, 395, 900, 1000}) {
            const TFrameRec *f = FrameTable[c][i].get();
            ASSERT_NE(nullptr, f) << c << " " << i;
            EXPECT_LT(f->Right - f->Left, 127);
            EXPECT_LT(f->Bottom - f->Top, 127);
            EXPECT_EQ(256, f->Bottom); // feet on the anchor
        }
    }
    // Five files per hero, less the three heroes without a file at 500, make 32. The shadow sets
    // and the hero palettes loaded first add nothing.
    EXPECT_EQ(7 * 5 - 3, PaletteCount); // one per paletted file

    const struct {
        const char *file;
        int set, first;
    } sets[] = {{"Menu_Heroes", 8, 0},
                {"Menu_Postawy Eff", 9, 0},
                {"Effects", 20, 0},
                {"Beasts", 21, 0},
                {"Font de", 24, 0},
                {"xCursors", 50, 0},
                {"ShadeMask", 25, 0},
                {"BH_Eff", 25, 1},
                {"Game_Menu_Xixty", 27, 0},
                {"Game_Menu_Single", 22, 0},
                {"Game_Menu_Split", 23, 0},
                {"MapKeys", 26, 0},
                {"Menu", 28, 0},
                {"Menu_GH", 29, 0},
                {"Menu_Eff", 18, 0},
                {"Menu_Map", 19, 0}};
    for (const auto &s : sets) {
        SCOPED_TRACE(s.file);
        EXPECT_TRUE(LoadFrameSet(s.file, s.set, s.first, 1));
        // Compared right after the load, because ShadeMask and BH_Eff both go into set 25.
        EXPECT_EQ(static_cast<uint32_t>(DemoFrameCount(s.file)), GraphicsSets[s.set].FrameCount);
    }
    // Loaded as "Effects" and found in lower case with the extension.
    EXPECT_EQ(SetEffects, FindGraphicsSet("effects.fc3"));
    // Frames are found under either extension of their names.
    std::string psp = DemoFrameName("Effects", 7);
    psp.replace(psp.size() - 3, 3, "psp");
    EXPECT_EQ(7, FindFrameInSet(SetEffects, psp));
    EXPECT_EQ(137, FindFrameInSet(SetFont, DemoFrameName("Font de", 137)));
    EXPECT_EQ(3, FindFrameInSet(SetCursors, DemoFrameName("xCursors", 3)));
    const TFrameRec *mask = FrameTable[SetShadeMask][0].get();
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(128, mask->Width);
    EXPECT_EQ(128, mask->Height);
    ASSERT_NE(nullptr, FrameTable[SetMenu][16]);
    CloseDataPaks();
}

} // namespace
