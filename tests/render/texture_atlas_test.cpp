/*
 * Checks how atlas layouts become textures and how loaded frames learn their place on them. Most
 * tests build .fc3 frame files and .fct layouts in memory, open them as paks, load the frame sets
 * and then the layouts; this order matters because a layout entry binds to a frame that is already
 * loaded, found by file and frame name. The results are read from the recorded uploads and from
 * the fields of the frames. Later tests replay the menu pages from their cache, switch between
 * worlds and free sets. The demo tests load the data generated beside the build, and the last test
 * reads a page back from a real context.
 */
#include <gtest/gtest.h>

#include "core/game_error.h"
#include "core/game_state.h"
#include "core/main_loop.h"
#include "core/use_targets.h"
#include "data/game_graphics.h"
#include "data/graphics_files.h"
#include "data/paks.h"
#include "data/texture_atlas.h"
#include "data/texture_list.h"
#include "data/world_graphics.h"
#include "render/gl_context.h"
#include "tests/render/gl_texture_recorder.h"
#include "tests/render/gl_window.h"
#include "tests/support/game_state_test.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/pak_fixture.h"
#include "tools/lib/atlas_writer.h"
#include "tools/lib/demo_graphics.h"

namespace {

// A solid frame of w x h pixels whose box starts at canvas (256 + dx, 256 + dy).
TFc3FrameData Solid(const std::string &name, int w, int h, TInk ink, int dx = 10, int dy = 10) {
    // The defaults give a Left of 256 + 10 = 266. Mesh and shape coordinates leave the 256 out, so
    // a dx of -20 appears as -20 in a quad.
    TFrameCanvas c(w, h, 256 + dx, 256 + dy);
    c.Fill(ink);
    return MakeFc3Frame(name, c);
}

// An entry's rectangle is inclusive and contains the border: a 4 x 3 frame with border 1 takes
// 0..5 x 0..4. Scale is a percentage, 100 being full size. Callers that need a scale must also
// pass the kind before it.
TAtlasPageLayout Page(uint32_t w, uint32_t h, uint32_t border, std::vector<TAtlasEntry> entries,
                      uint32_t kind = atlasfmt::PageKindColour, uint32_t scale = 100) {
    TAtlasPageLayout p;
    p.Width = w, p.Height = h, p.Border = border, p.Kind = kind, p.Scale = scale;
    p.Entries = std::move(entries);
    return p;
}

// The pages of one layout are uploaded in this order, each as a texture of its own, so tests can
// tell them apart by their index in Uploads.
PakFile Fct(const std::string &name, std::vector<TAtlasPageLayout> pages) {
    TAtlasLayout layout;
    layout.Pages = std::move(pages);
    return PakFile{PakEntryName(name + ".fct"), WriteAtlasFile(layout)};
}

// The name given here is the one a layout entry must repeat, with .fc3 added, to reach these
// frames.
PakFile Fc3(const std::string &name, const std::vector<TFc3FrameData> &frames) {
    return PakFile{PakEntryName(name + ".fc3"), WriteFc3File(frames)};
}

// Reads four bytes from p, so it suits four-byte pixels; tests of three-byte pages compare the
// channels one by one.
void ExpectRgba(const uint8_t *p, int r, int g, int b, int a) {
    EXPECT_EQ(r, p[0]);
    EXPECT_EQ(g, p[1]);
    EXPECT_EQ(b, p[2]);
    EXPECT_EQ(a, p[3]);
}

// Clears the global frames, menu cache and texture list before a test, and restarts the recorder
// so that texture names count from 1. The expected names, such as {1, 2}, depend on that.
class TextureAtlas : public GameStateTest {
protected:
    void SetUp() override {
        ClearGraphicsState();
        ClearMenuTextureCache();
        TextureList = ttexturelist{};
        InstallTextureRecorder();
        // The three paks begin as empty lists, so a test can push entries straight into Pak25 and
        // leave the others with nothing in them.
        paks.Pak01 = std::vector<PakFile>{};
        paks.Pak21 = std::vector<PakFile>{};
        paks.Pak25 = std::vector<PakFile>{};
    }
    // Call this after the last push_back and before the first load: the tests fill the paks
    // beforehand, and DataPath has to name the fixture's directory by the time anything is read.
    void Open() {
        paks.Open();
        DataPath = paks.Dir().Path();
    }
    PakFixture paks;
};

// The two inks differ in alpha as well as colour, so a page that drops or alters alpha shows it on
// the green frames.
const TInk Red = TInk::Rgb(200, 10, 20, 255);
const TInk Green = TInk::Rgb(5, 220, 30, 128);

TEST_F(TextureAtlas, PageEndsAtAMissingFrameAndBindsWhatWasDrawn) {
    // The box covers x -20..-17 and y -10..-8, and the quad spans exactly that, so its corners
    // must land on the frame's own pixels.
    TFc3FrameData a = Solid("a.ppq", 4, 3, Red, -20, -10);
    a.Quads.push_back(FlatMeshQuad(-20, -10, -17, -8));
    paks.Pak25->push_back(Fc3("Menu", {a, Solid("b.ppq", 2, 2, Green), Solid("c.ppq", 2, 2, Red)}));
    paks.Pak25->push_back(Fct("Menu", {Page(32, 16, 1,
                                            {{0, 0, 5, 4, "Menu.fc3", "a.ppq"},
                                             {10, 0, 13, 3, "menu.FC3", "b.ppq"},
                                             {20, 0, 23, 3, "Menu.fc3", "nothing.ppq"},
                                             {26, 0, 29, 3, "Menu.fc3", "c.ppq"}}),
                                       Page(256, 64, 0, {{100, 8, 140, 20, "Menu.fc3", "c.ppq"}}, 0, 50)}));
    Open();
    // Frames come first: entries are matched against loaded sets, and one that finds no frame ends
    // its page.
    ASSERT_TRUE(LoadFrameSet("Menu", SetMenu, 0, 1));
    TextureList.LoadTextures("Menu", GL_LINEAR, 1.0f, 1.0f, 1);

    ASSERT_EQ(2u, TexRecord.Uploads.size());
    const TRecordedUpload &up = TexRecord.Uploads[0];
    EXPECT_EQ(4, up.Components);
    EXPECT_EQ(GL_RGBA, up.Format);
    EXPECT_EQ(32, up.Width);
    EXPECT_EQ(16, up.Height);
    ExpectRgba(up.At(1, 1), 200, 10, 20, 255); // moved in by the border
    ExpectRgba(up.At(0, 0), 200, 10, 20, 255); // the ring, bled from the corner pixel
    // Frame b's entry starts at column 10; the border moves its first pixel to (11, 1), and its
    // alpha of 128 is kept.
    ExpectRgba(up.At(11, 1), 5, 220, 30, 128);
    ExpectRgba(up.At(21, 1), 0, 0, 0, 0); // after the missing frame nothing is drawn
    ExpectRgba(up.At(27, 1), 0, 0, 0, 0);
    EXPECT_EQ(2, TextureList.Count);
    EXPECT_EQ((std::vector<uint32_t>{1, 2}), TextureList.Names);
    const std::vector<std::pair<GLenum, GLint>> state = {{GL_TEXTURE_WRAP_S, GL_CLAMP},
                                                         {GL_TEXTURE_WRAP_T, GL_CLAMP},
                                                         {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
                                                         {GL_TEXTURE_MAG_FILTER, GL_LINEAR}};
    EXPECT_EQ(state, TexRecord.Parameters);

    const TFrameRec &fa = *GetFrame(SetMenu, 0);
    EXPECT_EQ(1, fa.InAtlas);
    EXPECT_EQ(1u, fa.Texture);
    EXPECT_EQ(32, fa.PageWidth);
    EXPECT_EQ(16, fa.PageHeight);
    // The atlas position is the entry's corner plus the border, 0 + 1. U1 and V1 lie one past the
    // last pixel: (1 + 4) / 32 and (1 + 3) / 16.
    EXPECT_EQ(1, fa.AtlasX);
    EXPECT_EQ(1, fa.AtlasY);
    EXPECT_EQ(4, fa.Width);
    EXPECT_EQ(3, fa.Height);
    EXPECT_FLOAT_EQ(1.0f / 32, fa.U0);
    EXPECT_FLOAT_EQ(1.0f / 16, fa.V0);
    EXPECT_FLOAT_EQ(5.0f / 32, fa.U1);
    EXPECT_FLOAT_EQ(4.0f / 16, fa.V1);
    EXPECT_FLOAT_EQ(fa.U0, fa.AtlasU);
    ASSERT_EQ(1, fa.QuadCount);
    for (int k = 0; k < 4; ++k) {
        // Mesh corners are anchor-relative: the box's left edge -20 lands on column 1.
        EXPECT_FLOAT_EQ((fa.Quads[0].Screen[k].X + 21) / 32.0f, fa.Quads[0].U[k]);
        // In the same way the top edge lands on row 1: -10 + 11 = 1.
        EXPECT_FLOAT_EQ((fa.Quads[0].Screen[k].Y + 11) / 16.0f, fa.Quads[0].V[k]);
    }
    // The layout spells this frame's file menu.FC3, so file names are matched without regard to
    // case.
    EXPECT_EQ(1, GetFrame(SetMenu, 1)->InAtlas);

    // c was not bound on the first page, but the second page (scale 50) binds it.
    const TFrameRec &fc = *GetFrame(SetMenu, 2);
    // Texture 2 is the second page. Scale 50 makes the 2-pixel frame 1 pixel wide there, so U runs
    // from 100 / 256 to 101 / 256.
    EXPECT_EQ(2u, fc.Texture);
    EXPECT_FLOAT_EQ(100.0f / 256, fc.U0);
    EXPECT_FLOAT_EQ((100 + 2 * 50 / 100) / 256.0f, fc.U1);
}

TEST_F(TextureAtlas, ScaleFiftyHalvesTheFrameOnItsPage) {
    paks.Pak25->push_back(Fc3("Menu", {Solid("wide.ppq", 40, 6, Red)}));
    paks.Pak25->push_back(Fct("Menu", {Page(256, 16, 0, {{100, 0, 119, 2, "Menu.fc3", "wide.ppq"}}, 0, 50)}));
    Open();
    ASSERT_TRUE(LoadFrameSet("Menu", SetMenu, 0, 1));
    TextureList.LoadTextures("Menu", GL_LINEAR, 1.0f, 1.0f, 1);
    const TFrameRec &f = *GetFrame(SetMenu, 0);
    // At half size 40 x 6 becomes 20 x 3, filling the entry 100..119 x 0..2. U1 is then (100 + 20)
    // / 256 and V1 is 3 / 16.
    EXPECT_FLOAT_EQ(120.0f / 256, f.U1);
    EXPECT_FLOAT_EQ(3.0f / 16, f.V1);
    const TRecordedUpload &up = TexRecord.Uploads.at(0);
    // The last pixel of the halved frame is (119, 2); the next column must be untouched.
    ExpectRgba(up.At(119, 2), 200, 10, 20, 255);
    ExpectRgba(up.At(120, 0), 0, 0, 0, 0);
}

TEST_F(TextureAtlas, FogFrameTurnsThePageIntoColourWithoutAlpha) {
    paks.Pak25->push_back(
        Fc3("Menu_Eff", {Solid("plain.ppq", 2, 1, Red), Solid("18_menu_fog.ppq", 2, 1, Green),
                         Solid("05_rock_fog.ppq", 1, 1, TInk::Rgb(100, 50, 25))}));
    // The plain frame is listed first so that it is drawn before a fog frame changes the page. The
    // order of the entries decides this, not the order of the frames in the .fc3 file, where the
    // two fog frames stand the other way round.
    paks.Pak25->push_back(Fct("Menu_Eff", {Page(8, 2, 0,
                                                {{0, 0, 1, 0, "Menu_Eff.fc3", "plain.ppq"},
                                                 {6, 1, 6, 1, "Menu_Eff.fc3", "05_rock_fog.ppq"},
                                                 {4, 0, 5, 0, "Menu_Eff.fc3", "18_menu_fog.ppq"}})}));
    Open();
    ASSERT_TRUE(LoadFrameSet("Menu_Eff", SetMenuEff, 0, 1));
    TextureList.LoadTextures("Menu_Eff", GL_LINEAR, 0.5f, 1.0f, 1);
    ASSERT_EQ(1u, TexRecord.Uploads.size());
    const TRecordedUpload &up = TexRecord.Uploads[0];
    // One fog frame is enough to upload the whole page as RGB, the part drawn earlier included.
    EXPECT_EQ(3, up.Components);
    EXPECT_EQ(GL_RGB, up.Format);
    // The ordinary frame went in as four-byte pixels (brightness 0.5: 200 * 128 >> 8 = 100) ...
    EXPECT_EQ((std::vector<uint8_t>{100, 5, 10, 255}),
              std::vector<uint8_t>(up.Pixels.begin(), up.Pixels.begin() + 4));
    // ... the fog frames as three-byte pixels: the rock fog, first, at brightness 2.0; once the page is
    // colour only, every later frame at the caller's brightness.
    const uint8_t *fog = up.At(4, 0);
    EXPECT_EQ(2, fog[0]); // 5 * 128 / 255
    EXPECT_EQ(110, fog[1]);
    const uint8_t *rock = up.At(6, 1);
    // Brightness 2.0 doubles 100, 50, 25 to 200, 100, 50, although the caller passed 0.5.
    EXPECT_EQ(200, rock[0]);
    EXPECT_EQ(100, rock[1]);
    EXPECT_EQ(50, rock[2]);
}

TEST_F(TextureAtlas, AlphaPagesAndLogoPages) {
    paks.Pak25->push_back(Fc3("Logos", {Solid("logo.ppq", 2, 2, Green)}));
    paks.Pak25->push_back(Fct("Logos", {Page(4, 4, 0, {{1, 1, 2, 2, "Logos.fc3", "logo.ppq"}})}));
    paks.Pak25->push_back(
        Fct("Masks", {Page(4, 4, 0, {{0, 0, 1, 1, "Logos.fc3", "logo.ppq"}}, atlasfmt::PageKindAlpha)}));
    Open();
    ASSERT_TRUE(LoadFrameSet("Logos", SetLogos, 0, 1));
    TextureList.LoadTextures("Logos", GL_LINEAR, 1.0f, 1.0f, 1);
    // The Masks layout has no frames of its own: it names the logo from Logos.fc3, which works
    // because that set is already loaded.
    TextureList.LoadTextures("Masks", GL_NEAREST, 1.0f, 1.0f, 1);
    ASSERT_EQ(2u, TexRecord.Uploads.size());
    // The Logos page has no fog frame and is still uploaded without alpha. The green channel stays
    // at 220, so the ink's alpha of 128 does not darken it.
    EXPECT_EQ(GL_RGB, TexRecord.Uploads[0].Format);
    EXPECT_EQ(3, TexRecord.Uploads[0].Components);
    EXPECT_EQ(220, TexRecord.Uploads[0].At(1, 1)[1]);
    const TRecordedUpload &alpha = TexRecord.Uploads[1];
    EXPECT_EQ(GL_ALPHA, alpha.Format);
    EXPECT_EQ(4, alpha.Components);
    // An alpha page holds one byte a pixel, 16 for 4 x 4, although Components is 4. The 2 x 2 logo
    // leaves its alpha of 128 in the first two columns of the first two rows.
    EXPECT_EQ((std::vector<uint8_t>{128, 128, 0, 0, 128, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), alpha.Pixels);
    // Parameters follows the order listed in the first test, so index 2 is the minifying filter.
    // It reads GL_NEAREST, the filter of the layout loaded last.
    EXPECT_EQ(GL_NEAREST, TexRecord.Parameters.at(2).second);
}

TEST_F(TextureAtlas, DamagedLayoutsAreRefusedSafely) {
    paks.Pak25->push_back(Fc3("Menu", {Solid("a.ppq", 2, 2, Red), Solid("b.ppq", 2, 2, Green)}));
    // The first entry ends at 17 on a page whose last pixel is 15, and the second starts at -3.
    // Both name frame a, so a must stay unbound while b is still placed.
    paks.Pak25->push_back(Fct("Menu", {Page(16, 16, 0,
                                            {{14, 14, 17, 17, "Menu.fc3", "a.ppq"},
                                             {-3, 0, 0, 1, "Menu.fc3", "a.ppq"},
                                             {2, 2, 3, 3, "Menu.fc3", "b.ppq"}})}));
    const TAtlasEntry a{0, 0, 1, 1, "Menu.fc3", "a.ppq"};
    // Page sides and the layout's total pixels are bounded; a layout past either is refused whole.
    paks.Pak25->push_back(Fct("Wide", {Page(16, 16, 0, {a}), Page(100000, 4, 0, {a})}));
    paks.Pak25->push_back(Fct("Tall", {Page(16, 16, 0, {a}), Page(4, atlasfmt::MaxPageSide + 1, 0, {a})}));
    // Eight pages of 8192 x 8192 come to 536,870,912 pixels.
    paks.Pak25->push_back(Fct("Huge", std::vector<TAtlasPageLayout>(8, Page(8192, 8192, 0, {a}))));
    paks.Pak25->push_back(Fct("Many", std::vector<TAtlasPageLayout>(17, Page(1024, 1024, 0, {a}))));
    // A side of exactly MaxPageSide is accepted; one more, as in Tall, is refused.
    paks.Pak25->push_back(Fct("Edge", {Page(atlasfmt::MaxPageSide, 4, 0, {a})}));
    Open();
    ASSERT_TRUE(LoadFrameSet("Menu", SetMenu, 0, 1));
    TextureList.LoadTextures("Menu", GL_LINEAR, 1.0f, 1.0f, 1);
    // Entries off the page are neither drawn nor bound; later ones still are.
    ASSERT_EQ(1u, TexRecord.Uploads.size());
    EXPECT_EQ(0, GetFrame(SetMenu, 0)->InAtlas);
    EXPECT_EQ(1, GetFrame(SetMenu, 1)->InAtlas);
    EXPECT_EQ(1, TextureList.Count);

    // Wide and Tall begin with a page that would load by itself. The upload count staying at 1
    // shows that the layout is checked in full before its first page is uploaded.
    for (const char *name : {"Wide", "Tall", "Huge", "Many"}) {
        testing::internal::CaptureStderr();
        TextureList.LoadTextures(name, GL_LINEAR, 1.0f, 1.0f, 1);
        const std::string said = testing::internal::GetCapturedStderr();
        // rfind with position 0 tests for a prefix, so the reason after the colon is free to vary.
        EXPECT_EQ(said.rfind("Atlas layout " + std::string(name) + ".fct refused: ", 0), 0u) << said;
        EXPECT_EQ(1u, TexRecord.Uploads.size()) << name;
        EXPECT_EQ(0, GetFrame(SetMenu, 0)->InAtlas) << name;
    }
    TextureList.LoadTextures("Edge", GL_LINEAR, 1.0f, 1.0f, 1);
    ASSERT_EQ(2u, TexRecord.Uploads.size());
    EXPECT_EQ(static_cast<GLsizei>(atlasfmt::MaxPageSide), TexRecord.Uploads[1].Width);

    // A layout missing from the paks loads nothing; a missing loose layout is an error of the data.
    TextureList.LoadTextures("Nowhere", GL_LINEAR, 1.0f, 1.0f, 1);
    EXPECT_EQ(2u, TexRecord.Uploads.size());
    EXPECT_THROW(TextureList.LoadTextures("Nowhere", GL_LINEAR, 1.0f, 1.0f, 0), GameError);
}

TEST_F(TextureAtlas, OnlyTheFramesDrawnBleedIntoTheirBorders) {
    // The second entry names a frame that is not loaded: it ends the page before it is drawn, so its
    // rectangle over the whole page must not hide the first frame's border ring.
    paks.Pak25->push_back(Fc3("Menu", {Solid("a.ppq", 2, 2, Red)}));
    // With border 1 the entry 1..4 x 1..4 holds the 2 x 2 frame at 2..3, and its ring is row and
    // column 1 and 4.
    paks.Pak25->push_back(
        Fct("Menu",
            {Page(8, 8, 1, {{1, 1, 4, 4, "Menu.fc3", "a.ppq"}, {0, 0, 7, 7, "Menu.fc3", "missing.ppq"}})}));
    Open();
    ASSERT_TRUE(LoadFrameSet("Menu", SetMenu, 0, 1));
    TextureList.LoadTextures("Menu", GL_LINEAR, 1.0f, 1.0f, 1);
    ASSERT_EQ(1u, TexRecord.Uploads.size());
    const TRecordedUpload &page = TexRecord.Uploads[0];
    ExpectRgba(page.At(2, 2), 200, 10, 20, 255); // the frame
    ExpectRgba(page.At(1, 1), 200, 10, 20, 255); // its ring, filled from it
    // A point on the right side of the ring, level with the frame's lower row.
    ExpectRgba(page.At(4, 3), 200, 10, 20, 255);
    ExpectRgba(page.At(6, 6), 0, 0, 0, 0); // the rest of the page stays empty
}

TEST_F(TextureAtlas, FreeingASetDeletesEachSharedPageOnce) {
    std::vector<TFc3FrameData> frames, other;
    std::vector<TAtlasEntry> first, second;
    // Twenty frames go on each page. Frame i starts at column 4 * (i % 20) and is 3 wide, so the
    // last, i = 39, takes 76..78 on the second page.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "gh" + std::to_string(i) + ".ppq";
        frames.push_back(Solid(name, 3, 3, Red));
        (i < 20 ? first : second).push_back({4 * (i % 20), 0, 4 * (i % 20) + 2, 2, "Menu_GH.fc3", name});
    }
    paks.Pak25->push_back(Fc3("Menu_GH", frames));
    paks.Pak25->push_back(Fc3("Menu_Eff", {Solid("e.ppq", 2, 2, Green)}));
    paks.Pak25->push_back(Fct("Eff", {Page(4, 4, 0, {{0, 0, 1, 1, "Menu_Eff.fc3", "e.ppq"}})}));
    paks.Pak25->push_back(Fct("GH", {Page(128, 4, 0, first), Page(128, 4, 0, second)}));
    Open();
    ASSERT_TRUE(LoadFrameSet("Menu_GH", SetMenuGH, 0, 1));
    ASSERT_TRUE(LoadFrameSet("Menu_Eff", SetMenuEff, 0, 1));
    // Eff is loaded before and after GH, so GH's two pages get names 2 and 3 in the middle of the
    // list. Removing them must leave 1 and 4 in order. Loading Eff a second time adds a page and
    // does not reuse the first.
    TextureList.LoadTextures("Eff", GL_LINEAR, 1.0f, 1.0f, 1);
    TextureList.LoadTextures("GH", GL_LINEAR, 1.0f, 1.0f, 1);
    TextureList.LoadTextures("Eff", GL_LINEAR, 1.0f, 1.0f, 1);
    ASSERT_EQ((std::vector<uint32_t>{1, 2, 3, 4}), TextureList.Names);

    // Texture 5 is not among those deleted, yet BoundTexture must still become -1, which makes the
    // next draw bind again.
    BoundTexture = 5;
    FreeSetTextures(SetMenuGH);
    // Forty frames share two pages, so there are two deletions and not forty.
    EXPECT_EQ(2, TexRecord.DeleteCalls);
    EXPECT_EQ((std::vector<GLuint>{2, 3}), TexRecord.Deleted);
    EXPECT_EQ((std::vector<uint32_t>{1, 4}), TextureList.Names);
    EXPECT_EQ(2, TextureList.Count);
    EXPECT_EQ(-1, BoundTexture);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(0, GetFrame(SetMenuGH, i)->InAtlas);

    // A name not in the list deletes nothing but still forces the next bind.
    BoundTexture = 4;
    TextureList.DeleteTexture(99);
    EXPECT_EQ(-1, BoundTexture);
    EXPECT_EQ(2, TexRecord.DeleteCalls);
    // With no frames in the set there is no page to find, and the count of deletions stays at 2.
    FreeSetTextures(SetMenuHeroes); // an empty set
    EXPECT_EQ(2, TexRecord.DeleteCalls);
}

TEST_F(TextureAtlas, MenuTexturesAreReplayedFromTheCacheAfterTheContextIsGone) {
    paks.Pak25->push_back(Fc3("Menu", {Solid("m0.ppq", 2, 2, Red), Solid("m1.ppq", 3, 1, Green)}));
    paks.Pak25->push_back(Fc3("Game_Menu_Single", {Solid("s0.ppq", 2, 2, Green)}));
    // The pages differ on purpose: a bordered colour page, an alpha page and one from a second
    // layout. The replay has to restore format, size and owner for each.
    paks.Pak25->push_back(Fct("Menu", {Page(8, 4, 1, {{0, 0, 3, 3, "Menu.fc3", "m0.ppq"}}),
                                       Page(8, 4, 0, {{0, 0, 2, 0, "Menu.fc3", "m1.ppq"}}, 1)}));
    paks.Pak25->push_back(
        Fct("Game_Menu_Single", {Page(4, 4, 0, {{1, 1, 2, 2, "Game_Menu_Single.fc3", "s0.ppq"}})}));
    Open();
    ASSERT_TRUE(LoadFrameSet("Menu", SetMenu, 0, 1));
    ASSERT_TRUE(LoadFrameSet("Game_Menu_Single", SetGameMenuSingle, 0, 1));
    // Loads the menu layouts and keeps their pages and frame places as it goes. The caching flag
    // is back at 0 afterwards, so later loads are not added to the cache.
    CacheMenuTextures();
    EXPECT_EQ(0, MenuTexturesCaching);
    ASSERT_EQ(3u, TexRecord.Uploads.size());
    ASSERT_EQ(3, MenuTexturePageCount);
    EXPECT_EQ(3, MenuTextureFrameCount);
    // A copy, because the recorder's list is cleared before the replay.
    const std::vector<TRecordedUpload> first = TexRecord.Uploads;

    // The context closes: every texture goes; the frames' coordinates are spoiled to show the re-read.
    TextureList.DeleteAllTextures();
    GetFrame(SetMenu, 0)->U0 = 0.9f;
    TexRecord.Uploads.clear();
    // Uploads the kept pages again and writes the kept places back into the frames, under new
    // texture names.
    LoadMenuTextures(1);

    ASSERT_EQ(3u, TexRecord.Uploads.size());
    for (size_t i = 0; i < first.size(); ++i) {
        const TRecordedUpload &a = first[i], &b = TexRecord.Uploads[i];
        EXPECT_EQ(a.Components, b.Components);
        EXPECT_EQ(a.Format, b.Format);
        EXPECT_EQ(a.Width, b.Width);
        EXPECT_EQ(a.Height, b.Height);
        EXPECT_EQ(a.Pixels, b.Pixels);
        // After the replay both fields hold the new name, so the cache can be replayed again from
        // there.
        EXPECT_EQ(MenuTexturePages[i].Texture, b.Texture);
        EXPECT_EQ(MenuTexturePages[i].NewTexture, b.Texture);
    }
    EXPECT_EQ(GL_ALPHA, TexRecord.Uploads[1].Format);
    // The new textures get names 4 to 6, not the old 1 to 3, so a frame still holding an old name
    // would fail the checks below.
    EXPECT_EQ((std::vector<uint32_t>{4, 5, 6}), TextureList.Names);
    EXPECT_EQ(4u, GetFrame(SetMenu, 0)->Texture);
    EXPECT_EQ(5u, GetFrame(SetMenu, 1)->Texture);
    EXPECT_EQ(6u, GetFrame(SetGameMenuSingle, 0)->Texture);
    EXPECT_EQ(1, GetFrame(SetMenu, 1)->InAtlas);
    // Frame m0 sits one border pixel in on a page 8 wide, so U0 is 1 / 8 again and the 0.9 is
    // gone.
    EXPECT_FLOAT_EQ(1.0f / 8, GetFrame(SetMenu, 0)->U0);
}

TEST_F(TextureAtlas, TheMenuCacheGrowsInsteadOfReusingASlot) {
    std::vector<TAtlasPageLayout> pages = {Page(4, 4, 0, {{0, 0, 1, 1, "Menu.fc3", "first.ppq"}})};
    // Fifty further pages place the same frame, so one frame has many cache records while
    // first.ppq has a single one on page 0.
    for (int i = 0; i < 50; ++i)
        pages.push_back(Page(4, 4, 0, {{0, 0, 1, 1, "Menu.fc3", "later.ppq"}}));
    paks.Pak25->push_back(Fc3("Menu", {Solid("first.ppq", 2, 2, Red), Solid("later.ppq", 2, 2, Green)}));
    paks.Pak25->push_back(Fct("Menu", pages));
    Open();
    ASSERT_TRUE(LoadFrameSet("Menu", SetMenu, 0, 1));
    CacheMenuTextures();
    ASSERT_EQ(51u, MenuTexturePages.size());
    // Pages count from 0, so the last of 51 is page 50, and the last frame record must point to
    // it.
    EXPECT_EQ(50, MenuTextureFrames.back().Page);
    TextureList.DeleteAllTextures();
    LoadMenuTextures(1);
    const TFrameRec &first = *GetFrame(SetMenu, 0);
    // If a later page had taken slot 0, this frame would get the wrong texture and its pixels
    // would be green.
    EXPECT_EQ(MenuTexturePages[0].NewTexture, first.Texture);
    EXPECT_EQ(200, MenuTexturePages[0].Pixels[0]); // still the first frame's pixels
    // The records are replayed in order, so the frame placed on fifty pages ends on the last of
    // them, as it did on the first load.
    EXPECT_EQ(MenuTexturePages[50].NewTexture, GetFrame(SetMenu, 1)->Texture);
}

TEST_F(TextureAtlas, WorldGraphicsLoadTheirSetsAndAtlasThenDropThePixels) {
    const TInk world = TInk::Rgb(200, 100, 0, 90);
    for (const TWorldGraphics &row : WorldGraphics) {
        std::vector<TAtlasEntry> entries;
        for (int i = 0; i < row.SetCount; ++i) {
            const std::string set = row.Sets[i];
            TFc3FrameData f = Solid(set + ".ppq", 1, 1, world);
            // A shape is added so that the test can see later that shapes outlive the pixels.
            f.Shapes1.push_back(ShapeRect(-5, -5, 5, 5));
            paks.Pak25->push_back(Fc3(set, {f}));
            entries.push_back({2 * i, 0, 2 * i, 0, set + ".fc3", set + ".ppq"});
        }
        paks.Pak25->push_back(Fct(row.Atlas, {Page(32, 4, 0, entries)}));
    }
    Open();
    LoadWorldGraphics(0);
    ASSERT_EQ(1u, TexRecord.Uploads.size());
    // World 0 art is brightened and desaturated; its fire sets keep their colours.
    ExpectRgba(TexRecord.Uploads[0].At(0, 0), 254, 169, 84, 90);  // "001"
    // Column 6 belongs to i = 3, which is set 30 + 3 = 33, and column 16 to i = 8, set 38.
    ExpectRgba(TexRecord.Uploads[0].At(6, 0), 200, 100, 0, 90);   // "001fire2", set 33
    ExpectRgba(TexRecord.Uploads[0].At(16, 0), 254, 169, 84, 90); // "001_Effects"
    for (int set = 30; set <= 38; ++set) {
        const TFrameRec *f = GetFrame(set, 0);
        ASSERT_NE(nullptr, f) << set;
        // The pixels are needed only until the page is uploaded; the frame keeps its place on the
        // atlas without them.
        EXPECT_EQ(nullptr, f->Pixels);
        EXPECT_EQ(1, f->InAtlas);
    }

    // World 2 has three sets where world 0 had nine. Sets 33 to 38 must therefore be emptied, or
    // world 0's frames would still be found under those numbers.
    LoadWorldGraphics(2);
    for (int set = 33; set <= 38; ++set) {
        EXPECT_EQ(nullptr, GetFrame(set, 0)) << set;
        EXPECT_EQ(0u, GraphicsSets[set].FrameCount);
        EXPECT_TRUE(GraphicsSets[set].Name.empty());
    }
    const char *world2[] = {"003", "003_Trees", "003_Stones"};
    for (int i = 0; i < 3; ++i) {
        const TFrameRec *f = GetFrame(30 + i, 0);
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(std::string(world2[i]) + ".ppq", f->Name);
        EXPECT_EQ(nullptr, f->Pixels);
        // PixelSize survives the pixels, so it does not tell whether Pixels can be read. Shapes
        // and bounds survive as well; Left is 256 + 10.
        EXPECT_NE(0u, f->PixelSize);
        EXPECT_EQ(1, f->ShapeCount1);
        EXPECT_EQ(266, f->Left);
        EXPECT_EQ(1, f->InAtlas);
    }
    // Red shows the upper limit: 200 * 1.5 = 300 is held at 255. Green is 100 * 1.5 = 150, and
    // alpha is left at 90.
    ExpectRgba(TexRecord.Uploads.at(1).At(0, 0), 255, 150, 0, 90); // brightness 1.5, saturation 1.0
    EXPECT_EQ(2, TextureList.Count);

    LoadWorldGraphics(7); // no such world: only frees
    EXPECT_EQ(nullptr, GetFrame(30, 0));
    EXPECT_EQ(2u, TexRecord.Uploads.size());
}

// The menus' graphics of the demo data beside the build (written by the same generator), loaded as at
// start-up with the uploads recorded.
void LoadDemoMenuGraphics() {
    // The recorder must be in place before the first upload and both paths set before the paks are
    // opened. CacheMenuTextures comes last, since its layouts bind to the frames and font loaded
    // just before. The caller has to call CloseDataPaks when it is done.
    ClearGraphicsState();
    ClearMenuTextureCache();
    InstallTextureRecorder();
    DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
    PakPath = DataPath;
    OpenDataPaks();
    LoadStartupGraphics();
    LoadMenuFont();
    CacheMenuTextures();
}

TEST(TextureAtlasDemo, TheDemoDataHasEveryLayoutTheGameLoads) {
    LoadDemoMenuGraphics();
    for (int i = 0; i < 138; ++i)
        ASSERT_EQ(1, GetFrame(SetFont, i)->InAtlas) << i;
    // Checks frame by frame, so a failure names the set and index that the layouts leave out.
    for (int set : {SetMenu, SetMenuGH, SetMenuEff, SetMenuMap, SetMenuPostawyEff, SetGameMenuSingle,
                    SetMapKeys, SetGameMenuXixty, SetCursors})
        for (uint32_t i = 0; i < GraphicsSets[set].FrameCount; ++i)
            ASSERT_EQ(1, GetFrame(set, static_cast<int>(i))->InAtlas) << set << " " << i;
    EXPECT_GT(MenuTexturePageCount, 0);

    // These layouts are not part of the menu load above. 001 and 004 are excused from the upload
    // count and are covered by the report check after the loop.
    for (const char *name :
         {"Beasts 01", "Effects_04", "Options_Game", "Game_Menu_Split", "BH_Eff", "001", "004"}) {
        const size_t before = TexRecord.Uploads.size();
        TextureList.LoadTextures(name, GL_LINEAR, 1.0f, 1.0f, 1);
        if (std::string(name) != "001" && std::string(name) != "004") {
            EXPECT_GT(TexRecord.Uploads.size(), before) << name;
        }
    }
    EXPECT_FALSE(TrailHasReport()); // every layout was found and read whole
    for (int set : {SetBeasts, SetEffects, SetGameMenuSplit})
        for (uint32_t i = 0; i < GraphicsSets[set].FrameCount; ++i)
            ASSERT_EQ(1, GetFrame(set, static_cast<int>(i))->InAtlas) << set << " " << i;
    EXPECT_EQ(1, GetFrame(SetShadeMask, 1)->InAtlas);
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 96 & 95 is 64.
    // A width divisible by 4 also keeps rows of one- or three-byte pixels a multiple of 4 bytes
    // long, which matches GL's default unpack alignment.
    for (const TRecordedUpload &up : TexRecord.Uploads) {
        EXPECT_EQ(0, up.Width % 4);
        EXPECT_EQ(0, up.Width & (up.Width - 1));
        EXPECT_EQ(0, up.Height & (up.Height - 1));
    }
    CloseDataPaks();
}

// A split-screen level draws the pointer from its own atlas, where the cursors sit elsewhere on the page;
// back in the menus they must be read from the menu atlas's places again, not the split one's.
TEST(TextureAtlasDemo, TheResultsAfterASplitScreenLevelDrawTheMenuPointer) {
    LoadDemoMenuGraphics();
    const TFrameRec *menuFrame = GetFrame(SetCursors, 0);
    ASSERT_NE(nullptr, menuFrame);
    // The four coordinates are copied out because the split-screen layout overwrites them in the
    // frame itself.
    const struct {
        float U0, V0, U1, V1;
    } menu = {menuFrame->U0, menuFrame->V0, menuFrame->U1, menuFrame->V1};

    TextureList.LoadTextures("Game_Menu_Split", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
    const TFrameRec *pointer = GetFrame(SetCursors, 0);
    // Without a difference here the checks at the end would pass even if nothing were restored.
    ASSERT_TRUE(pointer->U0 != menu.U0 || pointer->V0 != menu.V0) << "the split atlas moved nothing";

    // EndLevel is run as the host of a split-screen game. The menu frame callback is replaced by
    // an empty one so that no menu is run from inside it, and ResetTickCalls undoes that
    // afterwards.
    NetGame = IsServer = SplitScreen = 1;
    TickCalls.MenuFrame = [] {};
    EndLevel();
    ResetTickCalls();
    // This test has no fixture, so it puts the global flags back itself.
    NetGame = IsServer = SplitScreen = 0;

    // Fetched again, so that the check looks at the frame now in the table and does not rely on
    // the earlier pointer.
    pointer = GetFrame(SetCursors, 0);
    EXPECT_EQ(1, pointer->InAtlas);
    EXPECT_FLOAT_EQ(menu.U0, pointer->U0);
    EXPECT_FLOAT_EQ(menu.V0, pointer->V0);
    EXPECT_FLOAT_EQ(menu.U1, pointer->U1);
    EXPECT_FLOAT_EQ(menu.V1, pointer->V1);
    CloseDataPaks();
}

// Uses a real window and context where the other tests record calls, so it shows that the bytes
// handed over arrive as intended.
class TextureAtlasOnGl : public GlWindowTest {};

TEST_F(TextureAtlasOnGl, AnUploadedPageReadsBackFromTheContext) {
    ClearGraphicsState();
    PakFixture paks;
    paks.Pak01 = std::vector<PakFile>{};
    paks.Pak21 = std::vector<PakFile>{};
    paks.Pak25 = std::vector<PakFile>{Fc3("Menu", {Solid("a.ppq", 3, 2, Red), Solid("b.ppq", 2, 2, Green)}),
                                      Fct("Menu", {Page(8, 4, 1, {{0, 0, 4, 3, "Menu.fc3", "a.ppq"}})})};
    paks.Open();
    DataPath = paks.Dir().Path();
    ASSERT_TRUE(LoadFrameSet("Menu", SetMenu, 0, 1));
    // The texture list is not reset here, so the test compares with the count before the load and
    // takes the newest name from the back.
    const int32_t listed = TextureList.Count;
    TextureList.LoadTextures("Menu", GL_LINEAR, 1.0f, 1.0f, 1);
    ASSERT_EQ(listed + 1, TextureList.Count);
    const TFrameRec &a = *GetFrame(SetMenu, 0);
    ASSERT_EQ(1, a.InAtlas);
    EXPECT_EQ(TextureList.Names.back(), a.Texture);

    // Filled with 0xCD, a value not expected in the picture, so pixels that GetTexImage leaves
    // unwritten make the test fail.
    std::vector<uint8_t> back(8 * 4 * 4, 0xCD);
    gl.BindTexture(GL_TEXTURE_2D, a.Texture);
    // Alignment 1 packs rows without padding, which the offset (y * 8 + x) * 4 relies on.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(GL_NO_ERROR, gl.GetError());
    auto at = [&](int x, int y) { return back.data() + (y * 8 + x) * 4; };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // The entry 0..4 x 0..3 is the 3 x 2 frame with a ring of 1, so it fills the page's
            // full height of 4. Column alone therefore decides what is expected.
            SCOPED_TRACE(testing::Message() << x << "," << y);
            if (x <= 4) // the frame at 1..3 x 1..2 and its bled ring
                ExpectRgba(at(x, y), 200, 10, 20, 255);
            else
                ExpectRgba(at(x, y), 0, 0, 0, 0);
        }
}

} // namespace
