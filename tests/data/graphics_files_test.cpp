/*
 * Builds graphics files from sample data in memory, runs them through the loaders and compares the
 * resulting frames, palettes and set entries with what was written. The parameterised tests take
 * two routes, a loose file in a temporary folder or an entry in a pak, and call Install, then
 * Open, then a Load helper. Results land in the globals GraphicsSets, FrameTable, Palettes and
 * PaletteCount, so the fixtures clear that state before a test starts. Where comparing fields is
 * not enough, Decode turns a stored pixel stream back into single pixels. The last tests use
 * hand-written byte streams.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "core/game_error.h"
#include "core/game_state.h"
#include "data/graphics_files.h"
#include "data/graphics_names.h"
#include "data/paks.h"
#include "data/pixel_streams.h"
#include "tests/support/game_state_test.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/pak_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// An empty list must be held as a null pointer, not as a zero-length array. The count is asserted
// first because the loop indexes got by the size of want.
void ExpectShapesEqual(const std::vector<TShapeQuad> &want, const TShapeQuad *got, uint16_t count) {
    ASSERT_EQ(want.size(), count);
    EXPECT_EQ(want.empty(), got == nullptr);
    for (size_t i = 0; i < want.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(want[i].P[k].X, got[i].P[k].X);
            EXPECT_EQ(want[i].P[k].Y, got[i].P[k].Y);
        }
}

// The expected name is passed separately because loading a loose file can change it. A failed
// ASSERT leaves just this helper, so the calling test goes on with its next statement.
void ExpectFc3Frame(const TFc3FrameData &want, const std::string &wantName, const TFrameRec *got) {
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(wantName, got->Name);
    EXPECT_EQ(want.Left, got->Left);
    EXPECT_EQ(want.Top, got->Top);
    EXPECT_EQ(want.Right, got->Right);
    EXPECT_EQ(want.Bottom, got->Bottom);
    EXPECT_EQ(want.CanvasWidth, got->CanvasWidth);
    EXPECT_EQ(want.CanvasHeight, got->CanvasHeight);
    EXPECT_EQ(want.RowCount, got->RowCount);
    // The box edges are inclusive, hence the + 1: a frame with Left 10 and Right 22 is 13 pixels
    // wide.
    EXPECT_EQ(want.Right - want.Left + 1, got->Width);
    EXPECT_EQ(want.Bottom - want.Top + 1, got->Height);
    EXPECT_EQ(0, std::memcmp(want.Properties, got->Properties, FramePropertySize));
    // Compared as truth values, so a nonzero flag in the file need not be stored as the same
    // number.
    EXPECT_EQ(want.AlphaFlag != 0, got->HasAlpha != 0);
    EXPECT_EQ(1, got->IsTrueColour);
    EXPECT_EQ(0, got->IsPaletted);
    EXPECT_EQ(0, got->IsShadow);
    EXPECT_EQ(nullptr, got->Palette);
    ExpectShapesEqual(want.Shapes1, got->ShapeQuads1.get(), got->ShapeCount1);
    ExpectShapesEqual(want.Shapes2, got->ShapeQuads2.get(), got->ShapeCount2);
    ExpectShapesEqual(want.Shapes3, got->ShapeQuads3.get(), got->ShapeCount3);
    ASSERT_EQ(want.Quads.size(), got->QuadCount);
    EXPECT_EQ(want.Quads.empty(), got->Quads == nullptr);
    for (size_t i = 0; i < want.Quads.size(); ++i) {
        const TFrameQuad &a = want.Quads[i], &b = got->Quads[i];
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(a.Screen[k].X, b.Screen[k].X);
            EXPECT_EQ(a.Screen[k].Y, b.Screen[k].Y);
            EXPECT_EQ(a.Space[k].X, b.Space[k].X);
            EXPECT_EQ(a.Space[k].Y, b.Space[k].Y);
            EXPECT_EQ(a.Space[k].Z, b.Space[k].Z);
            EXPECT_EQ(a.Normal[k].X, b.Normal[k].X);
            EXPECT_EQ(a.Normal[k].Y, b.Normal[k].Y);
            EXPECT_EQ(a.Normal[k].Z, b.Normal[k].Z);
            EXPECT_EQ(a.U[k], b.U[k]);
            EXPECT_EQ(a.V[k], b.V[k]);
            EXPECT_EQ(a.Orientation[k].A, b.Orientation[k].A);
            EXPECT_EQ(a.Orientation[k].B, b.Orientation[k].B);
            EXPECT_EQ(a.Orientation[k].C, b.Orientation[k].C);
            EXPECT_EQ(a.Orientation[k].D, b.Orientation[k].D);
        }
    }
    ASSERT_EQ(want.HeightQuads.size(), got->HeightQuadCount);
    EXPECT_EQ(want.HeightQuads.empty(), got->HeightQuads == nullptr);
    for (size_t i = 0; i < want.HeightQuads.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(want.HeightQuads[i].P[k].X, got->HeightQuads[i].P[k].X);
            EXPECT_EQ(want.HeightQuads[i].P[k].Y, got->HeightQuads[i].P[k].Y);
        }
        EXPECT_EQ(want.HeightQuads[i].Height, got->HeightQuads[i].Height);
    }
    // std::equal reads as many bytes from got as want holds, so the sizes have to match before the
    // next check may run.
    ASSERT_EQ(want.Pixels.size(), got->PixelSize);
    EXPECT_TRUE(std::equal(want.Pixels.begin(), want.Pixels.end(), got->Pixels.get()));
}

// Covers what paletted and shadow frames have in common. Width and Height stay 0 here, unlike in
// true-colour frames, and the frame has no name or geometry lists. Callers check IsPaletted,
// IsShadow and Palette themselves, since those differ between the two kinds.
void ExpectSmallFrame(const TSmallFrameData &want, const TFrameRec *got) {
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(want.CanvasWidth, got->CanvasWidth);
    EXPECT_EQ(want.CanvasHeight, got->CanvasHeight);
    EXPECT_EQ(want.Left, got->Left);
    EXPECT_EQ(want.Top, got->Top);
    EXPECT_EQ(want.Right, got->Right);
    EXPECT_EQ(want.Bottom, got->Bottom);
    EXPECT_EQ(want.RowCount, got->RowCount);
    EXPECT_EQ(0, got->Width);
    EXPECT_EQ(0, got->Height);
    EXPECT_EQ(1, got->HasAlpha);
    EXPECT_EQ(nullptr, got->ShapeQuads1);
    EXPECT_EQ(nullptr, got->Quads);
    EXPECT_EQ(nullptr, got->HeightQuads);
    EXPECT_EQ("", got->Name);
    ASSERT_EQ(want.Pixels.size(), got->PixelSize);
    EXPECT_TRUE(std::equal(want.Pixels.begin(), want.Pixels.end(), got->Pixels.get()));
}

// Decodes a loaded frame back into canvas pixels, keyed by (x, y).
std::map<std::pair<int, int>, TInk> Decode(const TFrameRec &frame) {
    std::map<std::pair<int, int>, TInk> out;
    const TPixelEncoding enc = FrameEncoding(frame);
    // The walker hands over one span at a time with the canvas position of its first pixel, so
    // pixel i lies at s.X + i. For an encoding that matches neither branch the ink stays zero and
    // the map records positions only.
    EXPECT_TRUE(WalkPixelStream(frame, [&](const TPixelSpan &s) {
        for (int i = 0; i < s.Count; ++i) {
            TInk ink{0, 0, 0, 0, 0, 0};
            if (enc == TPixelEncoding::TrueColour) {
                // True-colour pixels take four bytes in the order blue, green, red, alpha.
                ink.B = s.Body[4 * i];
                ink.G = s.Body[4 * i + 1];
                ink.R = s.Body[4 * i + 2];
                ink.A = s.Body[4 * i + 3];
            } else if (enc == TPixelEncoding::Paletted) {
                // A paletted span stores its index and tag pairs first and the alpha values after
                // them, two to a byte with the even pixel in the low half. With Count 3, pixel 2
                // has its index at byte 4, its tag at byte 5 and its alpha in the low half of byte
                // 6 + 1 = 7.
                ink.Index = s.Body[2 * i];
                ink.Tag = s.Body[2 * i + 1];
                ink.A = (s.Body[2 * s.Count + i / 2] >> (4 * (i % 2))) & 15;
            }
            // Checked before the write, because the assignment below would silently replace an
            // earlier pixel at the same position.
            EXPECT_EQ(0u, out.count({s.X + i, s.Y})) << "pixel stored twice";
            out[{s.X + i, s.Y}] = ink;
        }
    }));
    return out;
}

class GraphicsFiles : public GameStateTest {
protected:
    // The loaders write into global tables, so frames or palettes left by an earlier test would
    // upset the null-slot and PaletteCount checks.
    void SetUp() override { ClearGraphicsState(); }
};
using ShadowScale = GraphicsFiles;

enum class Source { Loose, Pak };

// Runs one test body against both storage routes. The test parameter decides where Install puts
// the bytes and which loader the Load helpers call, so a test body branches only where the results
// differ.
class GraphicsRoundTrip : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override { ClearGraphicsState(); }
    // Call this before Open. A loose file is written at once, but pak entries are only gathered
    // here until Open passes them on together.
    void Install(const std::string &fileName, const std::vector<uint8_t> &bytes) {
        if (GetParam() == Source::Loose) {
            ASSERT_TRUE(SaveGraphicsFile(dir_.File(fileName), bytes));
        } else {
            // Pak25 is optional and starts unset; the first installed file creates the list and
            // later ones are appended to it.
            if (!paks_.Pak25)
                paks_.Pak25.emplace();
            paks_.Pak25->push_back(PakFile{PakEntryName(fileName), bytes});
        }
    }
    void Open() {
        DataPath = dir_.Path();
        if (GetParam() == Source::Pak)
            paks_.Open();
    }
    // The final 1 makes LoadFrameSet read from the pak; with 0 it would look for a loose file
    // instead. The two loaders below have no such argument.
    bool LoadFc3(const std::string &name, int set, int first) {
        return GetParam() == Source::Loose ? LoadFrameSetFile(name, set, first)
                                           : LoadFrameSet(name, set, first, 1);
    }
    bool LoadFcZ(const std::string &name, int set, int first) {
        return GetParam() == Source::Loose ? LoadFrameSetZFile(name, set, first)
                                           : LoadFrameSetZ(name, set, first);
    }
    bool LoadFcS(const std::string &name, int set, int first, float factor) {
        return GetParam() == Source::Loose ? LoadShadowSetFile(name, set, first, factor)
                                           : LoadShadowSet(name, set, first, factor);
    }
    bool LoadPal(const std::string &name, std::unique_ptr<uint8_t[]> &palette) {
        return GetParam() == Source::Loose ? LoadPaletteFile(name, palette) : LoadPalette(name, palette);
    }

    TempDir dir_;
    PakFixture paks_;
};

TEST_P(GraphicsRoundTrip, TrueColourFramesKeepEveryField) {
    const std::vector<TFc3FrameData> frames = {SampleFc3Frame("Tree01.psp", 1, true),
                                               SampleFc3Frame("Rock", 2, false),
                                               SampleFc3Frame("x", 3, true)};
    Install("Effects.fc3", WriteFc3File(frames));
    Open();
    ASSERT_TRUE(LoadFc3("Effects", SetEffects, 5));

    // The set is loaded as Effects but the expected name is built from effects.fc3, so this also
    // requires set names not to depend on letter case.
    EXPECT_EQ(GraphicsSetName("effects.fc3"), GraphicsSets[SetEffects].Name);
    EXPECT_EQ(3u, GraphicsSets[SetEffects].FrameCount);
    // Three frames loaded from slot 5 on fill slots 5 to 7; slots 4 and 8 show that nothing is
    // written on either side.
    EXPECT_EQ(nullptr, FrameTable[SetEffects][4]);
    EXPECT_EQ(nullptr, FrameTable[SetEffects][8]);
    // Loose files read while the paks are in use hold their frames under the pak names.
    const bool loose = GetParam() == Source::Loose;
    ExpectFc3Frame(frames[0], loose ? "Tree01.ppq" : "Tree01.psp", FrameTable[SetEffects][5].get());
    // The loose route replaces the last two characters whatever the ending is, so Rock becomes
    // Ropq. The single character x is too short and stays as it is.
    ExpectFc3Frame(frames[1], loose ? "Ropq" : "Rock", FrameTable[SetEffects][6].get());
    ExpectFc3Frame(frames[2], "x", FrameTable[SetEffects][7].get());
    EXPECT_EQ(1, FrameTable[SetEffects][5]->HasAlpha);

    // The stream decodes back to exactly the drawn pixels.
    const TFrameCanvas canvas = SampleCanvas(1);
    auto decoded = Decode(*FrameTable[SetEffects][5]);
    size_t drawn = 0;
    for (int y = canvas.OriginY(); y < canvas.OriginY() + canvas.Height(); ++y)
        for (int x = canvas.OriginX(); x < canvas.OriginX() + canvas.Width(); ++x) {
            if (!canvas.Present(x, y))
                continue;
            ++drawn;
            TInk want = canvas.At(x, y), got = decoded[{x, y}];
            ASSERT_EQ(want.R, got.R);
            ASSERT_EQ(want.G, got.G);
            ASSERT_EQ(want.B, got.B);
            ASSERT_EQ(want.A, got.A);
        }
    // After the loop the map has an entry for each drawn pixel, so the sizes agree only if the
    // stream held no pixel outside the drawn ones.
    EXPECT_EQ(drawn, decoded.size());
}

// Two files go into the same set at different first slots, as a character's walking and fighting
// frames do. Each load appends its own palette, and frames must keep pointing at the one from
// their own file.
TEST_P(GraphicsRoundTrip, PalettedFramesPointAtTheirOwnFilesPalette) {
    const std::vector<TSmallFrameData> a = {SamplePalettedFrame(0), SamplePalettedFrame(1)};
    const std::vector<TSmallFrameData> b = {SamplePalettedFrame(2)};
    Install("hero01.fcZ", WriteFcZFile(SamplePalette(1), a));
    Install("hero01_fight.fcZ", WriteFcZFile(SamplePalette(2), b));
    Open();
    ASSERT_TRUE(LoadFcZ("hero01", 1, 0));
    ASSERT_TRUE(LoadFcZ("hero01_fight", 1, 1000));

    ASSERT_EQ(2, PaletteCount);
    ASSERT_EQ(2u, Palettes.size());
    const TPaletteBytes p1 = SamplePalette(1), p2 = SamplePalette(2);
    EXPECT_TRUE(std::equal(p1.begin(), p1.end(), Palettes[0].get()));
    EXPECT_TRUE(std::equal(p2.begin(), p2.end(), Palettes[1].get()));
    // The set entry describes the latest file alone: name and count now belong to the second load,
    // although the two frames of the first are still in slots 0 and 1.
    EXPECT_EQ(GraphicsSetName("hero01_fight.fcZ"), GraphicsSets[1].Name);
    EXPECT_EQ(1u, GraphicsSets[1].FrameCount);
    for (int i = 0; i < 2; ++i) {
        ExpectSmallFrame(a[i], FrameTable[1][i].get());
        // Compares addresses, not contents: a frame refers to the shared palette in Palettes and
        // has no copy of its own.
        EXPECT_EQ(Palettes[0].get(), FrameTable[1][i]->Palette);
        EXPECT_EQ(1, FrameTable[1][i]->IsPaletted);
        EXPECT_EQ(0, FrameTable[1][i]->IsShadow);
        EXPECT_EQ(0, FrameTable[1][i]->IsTrueColour);
    }
    ExpectSmallFrame(b[0], FrameTable[1][1000].get());
    EXPECT_EQ(Palettes[1].get(), FrameTable[1][1000]->Palette);

    const TFrameCanvas canvas = SampleCanvas(1, true);
    auto decoded = Decode(*FrameTable[1][1]);
    size_t drawn = 0;
    for (int y = canvas.OriginY(); y < canvas.OriginY() + canvas.Height(); ++y)
        for (int x = canvas.OriginX(); x < canvas.OriginX() + canvas.Width(); ++x) {
            if (!canvas.Present(x, y))
                continue;
            ++drawn;
            TInk want = canvas.At(x, y), got = decoded[{x, y}];
            ASSERT_EQ(want.Index, got.Index);
            ASSERT_EQ(want.Tag, got.Tag);
            // The file keeps only the upper four bits of alpha, so a canvas alpha of 200 is read
            // back as 200 >> 4 = 12.
            ASSERT_EQ(want.A >> 4, got.A);
        }
    EXPECT_EQ(drawn, decoded.size());
}

TEST_P(GraphicsRoundTrip, ShadowFramesAreScaledAsTheyLoad) {
    const std::vector<TSmallFrameData> frames = {SampleShadowFrame(0), SampleShadowFrame(1)};
    Install("hero02_Sh.fcS", WriteFcSFile(frames));
    Install("hero02_Sh2.fcS", WriteFcSFile(frames));
    Open();
    // Factor 1.0 leaves the shades as they are, which makes set 12 the unscaled reference for set
    // 42, loaded from the same frames at 0.8.
    ASSERT_TRUE(LoadFcS("hero02_Sh", 12, 0, 1.0f));
    ASSERT_TRUE(LoadFcS("hero02_Sh2", 42, 0, 0.8f));

    for (int i = 0; i < 2; ++i) {
        const TFrameRec *f = FrameTable[12][i].get();
        ExpectSmallFrame(frames[i], f);
        EXPECT_EQ(1, f->IsShadow);
        EXPECT_EQ(0, f->IsPaletted);
        EXPECT_EQ(nullptr, f->Palette);
    }
    // Shadow files bring no palette, so loading two of them must not add to the list.
    EXPECT_EQ(0, PaletteCount);
    // The same stream at factor 0.8: every shade value times 1.25, rounded down, at most 15.
    TFrameRec expected;
    // ScaleShadowSet leaves frames without this flag untouched, so the hand-built frame needs it
    // along with the box, row count and size that describe its stream.
    expected.IsShadow = 1;
    expected.RowCount = FrameTable[12][0]->RowCount;
    expected.Left = FrameTable[12][0]->Left;
    expected.Top = FrameTable[12][0]->Top;
    expected.Right = FrameTable[12][0]->Right;
    expected.Bottom = FrameTable[12][0]->Bottom;
    expected.PixelSize = FrameTable[12][0]->PixelSize;
    expected.Pixels = std::make_unique<uint8_t[]>(expected.PixelSize);
    // The bytes come from the sample written to the file, so scaling is applied exactly once to
    // this copy.
    std::copy(frames[0].Pixels.begin(), frames[0].Pixels.end(), expected.Pixels.get());
    ScaleShadowSet(&expected, 0.8f);
    const TFrameRec *dark = FrameTable[42][0].get();
    ASSERT_EQ(expected.PixelSize, dark->PixelSize);
    EXPECT_TRUE(
        std::equal(expected.Pixels.get(), expected.Pixels.get() + expected.PixelSize, dark->Pixels.get()));
    // Without this check a scaling step that did nothing would pass, as both sides of the
    // comparison above would then hold the original bytes.
    EXPECT_FALSE(std::equal(frames[0].Pixels.begin(), frames[0].Pixels.end(), dark->Pixels.get()));
}

TEST_P(GraphicsRoundTrip, PaletteSkipsItsHeader) {
    Install("Knight2.pal", WritePalFile(SamplePalette(5)));
    Open();
    std::unique_ptr<uint8_t[]> palette;
    ASSERT_TRUE(LoadPal("Knight2", palette));
    ASSERT_NE(nullptr, palette);
    const TPaletteBytes want = SamplePalette(5);
    // The colours must start at the first byte of the buffer; header bytes left in front would
    // shift the whole comparison.
    EXPECT_TRUE(std::equal(want.begin(), want.end(), palette.get()));
}

// The first file fills slots 0 to 2 and the second, holding one frame, is loaded at slot 1. Only
// that slot may change, while name and count are taken from the second file.
TEST_P(GraphicsRoundTrip, LoadingOverUsedSlotsReplacesOnlyThoseSlots) {
    Install("Beasts.fc3", WriteFc3File({SampleFc3Frame("a", 0, false), SampleFc3Frame("b", 1, false),
                                        SampleFc3Frame("c", 2, false)}));
    Install("Beasts2.fc3", WriteFc3File({SampleFc3Frame("new", 4, true)}));
    Open();
    ASSERT_TRUE(LoadFc3("Beasts", SetBeasts, 0));
    ASSERT_TRUE(LoadFc3("Beasts2", SetBeasts, 1));
    // The count is that of the last file, not of the filled slots: it is 1 here although three
    // slots hold frames.
    EXPECT_EQ(1u, GraphicsSets[SetBeasts].FrameCount);
    EXPECT_EQ(GraphicsSetName("Beasts2.fc3"), GraphicsSets[SetBeasts].Name);
    EXPECT_EQ("a", FrameTable[SetBeasts][0]->Name); // one character: too short to carry an extension
    // Three characters are enough for the loose renaming, so new becomes npq.
    EXPECT_EQ(GetParam() == Source::Loose ? "npq" : "new", FrameTable[SetBeasts][1]->Name);
    // The replaced frame was built without lists, so a shape count of 1 shows that the geometry
    // was exchanged together with the name.
    EXPECT_EQ(1u, FrameTable[SetBeasts][1]->ShapeCount1);
    ASSERT_NE(nullptr, FrameTable[SetBeasts][2]);
}

// The generator gives the two runs readable suffixes, Loose and Pak, in place of index numbers.
INSTANTIATE_TEST_SUITE_P(FromLooseFileAndPak, GraphicsRoundTrip,
                         ::testing::Values(Source::Loose, Source::Pak),
                         [](const auto &info) { return info.param == Source::Loose ? "Loose" : "Pak"; });

TEST_F(GraphicsFiles, TrueColourLoadPicksPakOrLooseFileByItsArgument) {
    TempDir dir;
    DataPath = dir.Path();
    ASSERT_TRUE(
        SaveGraphicsFile(dir.File("menu.FC3"), WriteFc3File({SampleFc3Frame("loose.psp", 0, false)})));
    PakFixture paks;
    paks.Pak01 = std::vector<PakFile>{{"MENU.FC3", WriteFc3File({SampleFc3Frame("packed.psp", 0, false)})}};
    paks.Open();
    // The paks are already open at this point, so the last argument alone decides: 0 still goes to
    // the loose file.
    ASSERT_TRUE(LoadFrameSet("Menu", SetMenu, 0, 0));
    EXPECT_EQ("loose.ppq", FrameTable[SetMenu][0]->Name); // case-insensitive loose look-up
    // The same slot is loaded again, now from the pak, and the stored name changes from loose.ppq
    // to packed.psp. Pak names are kept as written.
    ASSERT_TRUE(LoadFrameSet("Menu", SetMenu, 0, 1));
    EXPECT_EQ("packed.psp", FrameTable[SetMenu][0]->Name);
}

TEST_F(GraphicsFiles, MissingPakEntryLeavesTheSetAndPaletteAlone) {
    TempDir dir;
    DataPath = dir.Path();
    PakFixture paks;
    paks.Pak01 = std::vector<PakFile>{{"OTHER.FC3", WriteFc3File({SampleFc3Frame("o", 0, false)})}};
    paks.Open();
    // Gives the set real contents first, so that the failed load after it has something it could
    // damage.
    ASSERT_TRUE(LoadFrameSet("Other", SetMenuGH, 0, 1));
    EXPECT_FALSE(LoadFrameSet("Missing", SetMenuGH, 0, 1));
    EXPECT_FALSE(LoadFrameSetZ("hero03", 3, 0));
    EXPECT_FALSE(LoadShadowSet("hero03_Sh", 13, 0, 0.8f));
    std::unique_ptr<uint8_t[]> palette;
    EXPECT_FALSE(LoadPalette("Mag1", palette));
    EXPECT_EQ(nullptr, palette);
    EXPECT_EQ(GraphicsSetName("Other.fc3"), GraphicsSets[SetMenuGH].Name);
    EXPECT_EQ(1u, GraphicsSets[SetMenuGH].FrameCount);
    EXPECT_EQ("o", FrameTable[SetMenuGH][0]->Name);
    EXPECT_EQ("", GraphicsSets[3].Name);
    EXPECT_EQ(nullptr, FrameTable[3][0]);
    // A failed paletted load must not leave an entry in the palette list either.
    EXPECT_EQ(0, PaletteCount);
}

// Loose loaders report a missing file by throwing, whereas the pak loaders in the test above
// return false. Callers have to handle the two routes differently.
TEST_F(GraphicsFiles, MissingLooseFileRaises) {
    TempDir dir;
    DataPath = dir.Path();
    EXPECT_THROW(LoadFrameSetFile("Nothing", SetMenuEff, 0), GameError);
    EXPECT_THROW(LoadFrameSetZFile("Nothing", 1, 0), GameError);
    EXPECT_THROW(LoadShadowSetFile("Nothing", 11, 0, 0.8f), GameError);
    std::unique_ptr<uint8_t[]> palette;
    EXPECT_THROW(LoadPaletteFile("Nothing", palette), GameError);
    EXPECT_EQ("", GraphicsSets[SetMenuEff].Name);
}

TEST_F(GraphicsFiles, TrueColourFrameWithoutListsReadsItsPixelsRightAfterTheCounts) {
    TFc3FrameData f = SampleFc3Frame("plain", 0, false);
    std::vector<uint8_t> bytes = WriteFc3File({f});
    // count, pixel length, name length, name, fixed block, properties, counts, then the stream
    const size_t streamAt = 4 + 4 + 1 + 5 + 36 + 20 + 10;
    // The parts add up to 80 bytes, with 5 for the letters of plain. The size check shows that
    // nothing follows the stream, so the comparison at the end covers the rest of the file.
    ASSERT_EQ(streamAt + f.Pixels.size(), bytes.size());
    BinReader r(bytes);
    ASSERT_TRUE(ReadFrameSetFc3(r, "plain.fc3", SetMenuMap, 0, false, false));
    const TFrameRec *frame = FrameTable[SetMenuMap][0].get();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(nullptr, frame->ShapeQuads1);
    EXPECT_EQ(nullptr, frame->ShapeQuads2);
    EXPECT_EQ(nullptr, frame->ShapeQuads3);
    EXPECT_EQ(nullptr, frame->Quads);
    EXPECT_EQ(nullptr, frame->HeightQuads);
    EXPECT_TRUE(std::equal(bytes.begin() + streamAt, bytes.end(), frame->Pixels.get()));
}

// Coordinates are stored high byte first: 0x01, 0x2C is 256 + 44 = 300. In the second span the
// count byte 2 means 3 pixels, followed by the pairs (1, 2), (3, 4), (5, 6) and two alpha bytes.
// Read low half first, 0x21 and 0xF3 give 1, 2, 3 and a spare 15.
TEST_F(GraphicsFiles, NarrowSpansCountFromOneAndPackAlphaInNibbles) {
    // One row (y 300) with a span of 1 pixel (count byte 0) at x 10 and a span of 3 at x 20.
    const std::vector<uint8_t> stream = {2,    0x01, 0x2C,             // 2 spans, y 300
                                         0x00, 10,   0,    7, 1, 0x0C, // x 10, 1 pixel, alpha 12
                                         0x00, 20,   2,    1, 2, 3,    4, 5, 6, 0x21, 0xF3};
    TSmallFrameData f;
    f.Left = 10;
    f.Top = 300;
    // The second span starts at x 20 and has 3 pixels, so 22 is the smallest right edge that
    // contains it.
    f.Right = 22;
    f.Bottom = 300;
    f.RowCount = 1;
    f.Pixels = stream;
    std::vector<uint8_t> bytes = WriteFcZFile(SamplePalette(0), {f});
    BinReader r(bytes);
    ASSERT_TRUE(ReadFrameSetFcZ(r, "h.fcZ", 2, 0, false));
    auto px = Decode(*FrameTable[2][0]);
    ASSERT_EQ(4u, px.size());
    EXPECT_EQ(7, (px[{10, 300}].Index));
    EXPECT_EQ(12, (px[{10, 300}].A));
    EXPECT_EQ(1, (px[{20, 300}].A));
    EXPECT_EQ(2, (px[{21, 300}].A));
    EXPECT_EQ(3, (px[{22, 300}].A)); // the high half of the last byte is not a pixel
    EXPECT_EQ(5, (px[{22, 300}].Index));
    // One pixel more than the box holds is refused.
    f.Right = 21;
    bytes = WriteFcZFile(SamplePalette(0), {f});
    BinReader r2(bytes);
    EXPECT_FALSE(ReadFrameSetFcZ(r2, "h.fcZ", 2, 0, false));
    // The first read had filled this slot. A refused file therefore leaves it empty, unlike a
    // missing pak entry, which leaves the set alone.
    EXPECT_EQ(nullptr, FrameTable[2][0]);
}

// The results fit a scale in sixteenths, 16 / factor: 16 / 0.8 = 20 and 16 / 2 = 8. Zero and
// negative factors give 320 instead of a division, and a huge factor rounds down to 0.
TEST_F(ShadowScale, MultiplierFollowsTheFactor) {
    EXPECT_EQ(20, ShadowScaleMultiplier(0.8f));
    EXPECT_EQ(16, ShadowScaleMultiplier(1.0f));
    EXPECT_EQ(8, ShadowScaleMultiplier(2.0f));
    EXPECT_EQ(320, ShadowScaleMultiplier(0.0f));
    EXPECT_EQ(320, ShadowScaleMultiplier(-3.0f));
    EXPECT_EQ(4096, ShadowScaleMultiplier(1e-30f)); // 1 / factor overflows single precision
    EXPECT_EQ(0, ShadowScaleMultiplier(1e30f));
}

TEST_F(ShadowScale, ShadeValuesTable) {
    // The in lists have six values and the out lists five, because the sixth fills the unused half
    // of the last byte. At 0.8 the multiplier is 20, so 4 becomes 80 / 16 = 5, and 13 becomes 260
    // / 16 = 16, which is capped at 15.
    struct Case {
        float factor;
        std::vector<uint8_t> in, out;
    } cases[] = {
        {0.8f, {1, 4, 12, 13, 0, 15}, {1, 5, 15, 15, 0}},
        {0.0f, {1, 4, 12, 13, 0, 15}, {15, 15, 15, 15, 0}},
        {1.0f, {1, 4, 12, 13, 0, 15}, {1, 4, 12, 13, 0}},
        {2.0f, {1, 4, 12, 13, 0, 15}, {0, 2, 6, 6, 0}},
    };
    for (const Case &c : cases) {
        // One row, one span of five pixels: the last byte's high half is not a pixel and stays.
        std::vector<uint8_t> stream = {1, 0, 5, 0, 100, static_cast<uint8_t>(c.in.size() - 2)};
        // Packs two shades per byte, the first in the low half: 1, 4 gives 0x41, 12, 13 gives 0xDC
        // and 0, 15 gives 0xF0. Shadow spans have no index and tag pairs, so these bytes directly
        // follow the span header.
        for (size_t i = 0; i + 1 < c.in.size(); i += 2)
            stream.push_back(static_cast<uint8_t>(c.in[i] | c.in[i + 1] << 4));
        TFrameRec f;
        f.IsShadow = 1;
        f.Left = 100;
        f.Right = 104;
        f.Top = f.Bottom = 5;
        f.RowCount = 1;
        f.PixelSize = static_cast<uint32_t>(stream.size());
        f.Pixels = std::make_unique<uint8_t[]>(stream.size());
        std::copy(stream.begin(), stream.end(), f.Pixels.get());
        ScaleShadowSet(&f, c.factor);
        // The six bytes before the shades are the span count, two for y, two for x and the count
        // byte, so value 4 sits in the low half of byte 8.
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(c.out[i], (f.Pixels[6 + i / 2] >> (4 * (i % 2))) & 15) << c.factor << " value " << i;
        EXPECT_EQ(c.in[5], f.Pixels[8] >> 4) << c.factor;
    }
}

// The stream is one paletted pixel with index 9 and alpha 3. Factor 0 would raise a shade of 3 to
// 15, so a scaler that ignored the frame kind would visibly change the last byte.
TEST_F(ShadowScale, OnlyShadowFramesChange) {
    TFrameRec f;
    f.IsPaletted = 1;
    f.Left = 0;
    f.Right = 0;
    f.RowCount = 1;
    const uint8_t stream[] = {1, 0, 0, 0, 0, 0, 9, 0, 0x03};
    f.PixelSize = sizeof stream;
    f.Pixels = std::make_unique<uint8_t[]>(sizeof stream);
    std::copy(std::begin(stream), std::end(stream), f.Pixels.get());
    ScaleShadowSet(&f, 0.0f);
    EXPECT_TRUE(std::equal(std::begin(stream), std::end(stream), f.Pixels.get()));
    // A null frame has to be accepted as nothing to do; the test passes by returning from the
    // call.
    ScaleShadowSet(nullptr, 0.5f);
}

} // namespace
