/*
 * Builds texture atlas layouts in memory and checks them at three points: written to bytes and
 * read back, packed from a list of frame sizes, and applied to loaded frames by the texture list.
 * Writer and reader are tested as a pair, and the damaged files are made by changing the bytes of
 * a good one. The packer test with many frames expects no fixed positions; it checks rules that
 * must hold however the frames are placed. The last test works through global state (frame table,
 * DataPath, GL function table), which has to be set up before anything is loaded.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/game_state.h"
#include "data/binio.h"
#include "data/graphics_files.h"
#include "data/texture_atlas.h"
#include "data/texture_list.h"
#include "platform/gl.h"
#include "tests/support/graphics_fixture.h"
#include "tools/lib/atlas_writer.h"

namespace {

bool Overlap(const TAtlasEntry &a, const TAtlasEntry &b) {
    return a.X0 <= b.X1 && b.X0 <= a.X1 && a.Y0 <= b.Y1 && b.Y0 <= a.Y1;
}

// v & (v - 1) clears the lowest set bit, so nothing is left of 64, while 96 leaves 64. Zero would
// pass that step and is ruled out first.
bool PowerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

TEST(AtlasLayout, WriterAndReaderAgree) {
    TAtlasLayout layout;
    TAtlasPageLayout page;
    page.Width = 64, page.Height = 32, page.Kind = atlasfmt::PageKindAlpha, page.Scale = 50, page.Border = 1;
    page.Entries.push_back({-1, 2, 30, 31, "Menu.fc3", "menu_000.ppq"});
    // Names of 32 and 34 characters have to come back uncut.
    page.Entries.push_back({4, 5, 6, 7, std::string(32, 'f'), std::string(34, 'n')});
    layout.Pages.push_back(page);
    // A page without entries adds just its header to the file and must still be read back as a
    // page.
    layout.Pages.push_back(TAtlasPageLayout{});
    const std::vector<uint8_t> bytes = WriteAtlasFile(layout);
    EXPECT_EQ(atlasfmt::HeaderSize + 2 * atlasfmt::PageHeaderSize + 2 * atlasfmt::EntrySize, bytes.size());

    BinReader r(bytes);
    TAtlasLayout back;
    ASSERT_TRUE(ReadAtlasLayout(r, back));
    ASSERT_EQ(2u, back.Pages.size());
    const TAtlasPageLayout &p = back.Pages[0];
    EXPECT_EQ(64u, p.Width);
    EXPECT_EQ(32u, p.Height);
    EXPECT_EQ(atlasfmt::PageKindAlpha, p.Kind);
    EXPECT_EQ(50u, p.Scale);
    EXPECT_EQ(1u, p.Border);
    ASSERT_EQ(2u, p.Entries.size());
    EXPECT_EQ(-1, p.Entries[0].X0);
    EXPECT_EQ(31, p.Entries[0].Y1);
    EXPECT_EQ("Menu.fc3", p.Entries[0].FileName);
    EXPECT_EQ("menu_000.ppq", p.Entries[0].FrameName);
    EXPECT_EQ(std::string(32, 'f'), p.Entries[1].FileName);
    EXPECT_EQ(std::string(34, 'n'), p.Entries[1].FrameName);
    EXPECT_TRUE(back.Pages[1].Entries.empty());
}

TEST(AtlasLayout, DamagedFilesKeepOnlyWholePages) {
    TAtlasLayout layout;
    for (int i = 0; i < 2; ++i) {
        TAtlasPageLayout page;
        page.Width = page.Height = 16;
        page.Entries.push_back({0, 0, 3, 3, "a.fc3", "b"});
        layout.Pages.push_back(page);
    }
    const std::vector<uint8_t> whole = WriteAtlasFile(layout);

    // Cut inside the second page's entry.
    std::vector<uint8_t> cut(whole.begin(), whole.end() - 10);
    BinReader r1(cut);
    TAtlasLayout back;
    EXPECT_FALSE(ReadAtlasLayout(r1, back));
    // The first page was complete before the data ran out, so it stays in the result although the
    // read as a whole fails.
    EXPECT_EQ(1u, back.Pages.size());

    // An entry count far beyond the file is refused before anything is allocated for it.
    std::vector<uint8_t> huge = whole;
    BinWriter patch;
    patch.Buffer() = huge;
    // Offset 8 in the first page's header is its entry count.
    patch.PatchU32(atlasfmt::HeaderSize + 8, 0xFFFFFFF0u);
    BinReader r2(patch.Buffer());
    EXPECT_FALSE(ReadAtlasLayout(r2, back));
    // The reader drops what the layout held before: the page kept from the cut file is gone.
    EXPECT_TRUE(back.Pages.empty());

    // A name length beyond its field.
    std::vector<uint8_t> longName = whole;
    // The four 32-bit coordinates take the first 16 bytes of an entry; the length byte of the file
    // name follows them.
    longName[atlasfmt::HeaderSize + atlasfmt::PageHeaderSize + 16] = 40;
    BinReader r3(longName);
    EXPECT_FALSE(ReadAtlasLayout(r3, back));
}

TEST(AtlasPacker, PagesArePowersOfTwoAndEntriesDoNotOverlap) {
    std::vector<TAtlasItem> items;
    // Widths run within 5..94 and heights within 3..72, for example 42 x 56 for i = 1. The number
    // in the frame name leads back from a packed entry to its item.
    for (int i = 0; i < 60; ++i)
        items.push_back({"Set.fc3", "f" + std::to_string(i), 5 + (i * 37) % 90, 3 + (i * 53) % 70});
    for (bool border : {false, true}) {
        TAtlasPackOptions options;
        options.MaxPageSide = 256;
        options.Border = border;
        const TAtlasLayout layout = PackAtlas(items, options);
        ASSERT_GE(layout.Pages.size(), 2u); // more than one 256 x 256 page's worth
        size_t listed = 0;
        for (const TAtlasPageLayout &page : layout.Pages) {
            EXPECT_TRUE(PowerOfTwo(page.Width) && PowerOfTwo(page.Height))
                << page.Width << "x" << page.Height;
            // Stricter than the test above, which a width of 1 or 2 would pass.
            EXPECT_EQ(0u, page.Width % 4);
            EXPECT_LE(page.Width, 256u);
            EXPECT_LE(page.Height, 256u);
            EXPECT_EQ(border ? 1u : 0u, page.Border);
            for (size_t a = 0; a < page.Entries.size(); ++a) {
                const TAtlasEntry &e = page.Entries[a];
                EXPECT_GE(e.X0, 0);
                EXPECT_GE(e.Y0, 0);
                EXPECT_LT(e.X1, static_cast<int32_t>(page.Width));
                EXPECT_LT(e.Y1, static_cast<int32_t>(page.Height));
                const int index = std::stoi(e.FrameName.substr(1));
                // The border adds a pixel on each side of the rectangle, so a frame 42 wide takes
                // 44 columns. The + 1 is there because X1 is the last column, not the one after
                // it.
                EXPECT_EQ(items[index].Width + (border ? 2 : 0), e.X1 - e.X0 + 1);
                EXPECT_EQ(items[index].Height + (border ? 2 : 0), e.Y1 - e.Y0 + 1);
                for (size_t b = a + 1; b < page.Entries.size(); ++b)
                    EXPECT_FALSE(Overlap(e, page.Entries[b]))
                        << e.FrameName << " " << page.Entries[b].FrameName;
                // Within a page the entries keep their input order.
                if (a > 0) {
                    // Strictly smaller, so a frame listed twice in one page fails here too.
                    EXPECT_LT(std::stoi(page.Entries[a - 1].FrameName.substr(1)), index);
                }
            }
            listed += page.Entries.size();
        }
        // Summed over the pages, since a frame may land on any of them; a dropped frame would show
        // here.
        EXPECT_EQ(items.size(), listed);
    }
}

TEST(AtlasPacker, SmallSetsGetSmallPagesAndScaleShrinksTheRectangles) {
    TAtlasPackOptions options;
    const TAtlasLayout one = PackAtlas({{"a.fc3", "x", 10, 3}}, options);
    ASSERT_EQ(1u, one.Pages.size());
    // Ten columns need a side of 16. Eight rows leave room for a border: 3 + 2 = 5 no longer fits
    // 4.
    EXPECT_EQ(16u, one.Pages[0].Width);
    EXPECT_EQ(8u, one.Pages[0].Height);

    options.Scale = 50;
    options.Border = false;
    const TAtlasLayout half = PackAtlas({{"a.fc3", "x", 40, 9}}, options);
    const TAtlasEntry &e = half.Pages[0].Entries[0];
    EXPECT_EQ(20, e.X1 - e.X0 + 1); // columns 0 .. 39 * 50 / 100
    // The last row is scaled, not the height: 8 * 50 / 100 = 4 gives rows 0 .. 4, where 9 * 50 /
    // 100 would come out one row short.
    EXPECT_EQ(5, e.Y1 - e.Y0 + 1);

    options.MaxPageSide = 32;
    // The scale is still 50, so the 80 columns shrink to 40, which is more than the 32 allowed.
    EXPECT_THROW(PackAtlas({{"a.fc3", "big", 80, 4}}, options), std::invalid_argument);
    EXPECT_TRUE(PackAtlas({}, options).Pages.empty());
}

TEST(AtlasNames, ColourKeepingSetsAndFogFrames) {
    EXPECT_TRUE(IsColourKeepingSet("001fire_chrlic.fc3"));
    EXPECT_TRUE(IsColourKeepingSet("002 FireL.FC3"));
    EXPECT_FALSE(IsColourKeepingSet("001.fc3"));
    EXPECT_FALSE(IsColourKeepingSet("001fire2"));
    // Starts as true so that the next check shows the call writing false, not leaving the flag
    // alone.
    bool rock = true;
    EXPECT_TRUE(IsFogFrame("18_menu_fog.ppq", rock));
    EXPECT_FALSE(rock);
    EXPECT_TRUE(IsFogFrame("05_rock_fog.ppq", rock));
    EXPECT_TRUE(rock);
    EXPECT_FALSE(IsFogFrame("18_Menu_fog.ppq", rock)); // compared exactly
    EXPECT_FALSE(IsFogFrame("02_forest_fog.psp", rock));
}

} // namespace

namespace {
// Layout values at the ends of their ranges: rectangles moved in from INT32_MAX and INT32_MIN, and a
// frame whose box spans the whole 32-bit range. Nothing may overflow (the sanitizer run checks).
TEST(AtlasLayout, ExtremeRectanglesAndFrameBoxesAreSafe) {
    ClearGraphicsState();
    // The texture calls made while loading the atlas then need no GL context.
    FillGlTableWithNoOps(gl);
    DataPath = "";
    TFc3FrameData wide;
    wide.Name = "wide";
    // The width of this box, Right - Left, is 2^32 - 1 and doesn't fit an int32_t.
    wide.Left = INT32_MIN;
    wide.Top = INT32_MIN;
    wide.Right = INT32_MAX;
    wide.Bottom = INT32_MAX;
    TFrameCanvas small(2, 2, 256, 256);
    small.Fill(TInk::Rgb(1, 2, 3, 255));
    const std::vector<uint8_t> set = WriteFc3File({wide, MakeFc3Frame("ok", small)});
    BinReader r(set);
    ASSERT_TRUE(ReadFrameSetFc3(r, "Edge.fc3", 30, 0, false, false));

    TAtlasLayout layout;
    TAtlasPageLayout page;
    page.Width = page.Height = 8;
    page.Border = 1;
    // With a border of 1, moving the first rectangle's corners inwards would step past both ends
    // of the range. The second one spans the whole range, and the third lies within the page but
    // belongs to the frame with the huge box.
    page.Entries = {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, "Edge.fc3", "ok"},
                    {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, "Edge.fc3", "ok"},
                    {0, 0, 3, 3, "Edge.fc3", "wide"}};
    layout.Pages.push_back(page);
    ttexturelist list;
    list.LoadTexturesFromImage("Edge", WriteAtlasFile(layout), GL_LINEAR, 1.0f, 1.0f);
    EXPECT_EQ(0, GetFrame(30, 1)->InAtlas); // off the page, however it is moved
    EXPECT_EQ(1, GetFrame(30, 0)->InAtlas);
    // The page still counts as a texture, with two of its three entries turned down.
    EXPECT_EQ(1, list.Count);
    ClearGraphicsState();
}
} // namespace
