// Damaged graphics files are refused frame by frame with a report, and nothing is read or written
// outside a buffer (this group also runs under the address and undefined-behaviour sanitizers).
#include <gtest/gtest.h>

#include <functional>

#include "core/game_state.h"
#include "data/graphics_files.h"
#include "data/pixel_streams.h"
#include "tests/support/game_state_test.h"
#include "tests/support/graphics_fixture.h"

namespace {

// Chooses the sample frames, the file writer and the loader that belong together.
enum class Kind { Fc3, FcZ, FcS };

// Little-endian, as the files are. The checked `at` makes a wrong offset throw instead of writing
// past the image.
void PatchU16(std::vector<uint8_t> &b, size_t at, uint16_t v) {
    b.at(at) = static_cast<uint8_t>(v);
    b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
void PatchU32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// Reads the stored value, adds and writes it back. A delta of -1 becomes 0xFFFFFFFF, and the
// unsigned sum wraps to one less, so 5 becomes 4.
void AddU32(std::vector<uint8_t> &b, size_t at, int32_t delta) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(b.at(at + i)) << (8 * i);
    PatchU32(b, at, v + static_cast<uint32_t>(delta));
}
// The sum is made in int and then cut to 16 bits, so a stored 0 with delta -1 becomes 65535.
void AddU16(std::vector<uint8_t> &b, size_t at, int delta) {
    PatchU16(b, at, static_cast<uint16_t>(b.at(at) + 256 * b.at(at + 1) + delta));
}

// Start of each frame record of an ".fc3" image.
std::vector<size_t> Fc3FrameStarts(const std::vector<TFc3FrameData> &frames) {
    std::vector<size_t> starts;
    // The first record follows the four-byte frame count.
    size_t at = 4;
    for (const TFc3FrameData &f : frames) {
        starts.push_back(at);
        // Adds up one record: pixel length (4), name length (1), the name, a fixed block of 56
        // bytes, five 16-bit counts, then the lists and the pixels. This must match what
        // WriteFc3File writes, or the patches hit other fields.
        at += 4 + 1 + f.Name.size() + 36 + 20 + 10 +
              32 * (f.Shapes1.size() + f.Shapes2.size() + f.Shapes3.size()) + 224 * f.Quads.size() +
              18 * f.HeightQuads.size() + f.Pixels.size();
    }
    return starts;
}

// The names differ so that a test can tell which frame ended up in which slot.
std::vector<TFc3FrameData> ThreeFc3Frames() {
    return {SampleFc3Frame("first", 0, true), SampleFc3Frame("second", 1, false),
            SampleFc3Frame("third", 2, true)};
}

// A true-colour image with frame k changed by `edit` (offsets relative to the frame's fixed block:
// canvas width at 0, row count 8, left 12, top 16, right 20, bottom 24, counts from 56).
std::vector<uint8_t> Fc3With(int k, const std::function<void(std::vector<uint8_t> &, size_t)> &edit) {
    // The same frames supply both the bytes and the offsets, so the position given to `edit` fits
    // the image.
    const auto frames = ThreeFc3Frames();
    std::vector<uint8_t> bytes = WriteFc3File(frames);
    const size_t at = Fc3FrameStarts(frames)[k];
    // Skips the pixel length, the name length byte and the name. For frame 0, named "first", the
    // fixed block begins at 4 + 5 + 5 = 14.
    edit(bytes, at + 5 + frames[k].Name.size());
    return bytes;
}

// Anything but FcZ yields shadow frames, so this is not meant for Kind::Fc3.
std::vector<TSmallFrameData> ThreeSmallFrames(Kind kind) {
    if (kind == Kind::FcZ)
        return {SamplePalettedFrame(0), SamplePalettedFrame(1), SamplePalettedFrame(2)};
    return {SampleShadowFrame(0), SampleShadowFrame(1), SampleShadowFrame(2)};
}

// A paletted or shadow image with frame k's 16-byte header changed by `edit` (offsets: left 4, top 6,
// right 8, bottom 10, row count 12, pixel length 14).
std::vector<uint8_t> SmallWith(Kind kind, int k,
                               const std::function<void(std::vector<uint8_t> &, size_t)> &edit) {
    const auto frames = ThreeSmallFrames(kind);
    std::vector<uint8_t> bytes =
        kind == Kind::FcZ ? WriteFcZFile(SamplePalette(0), frames) : WriteFcSFile(frames);
    // Paletted files have 1024 palette bytes between the frame count and the first header.
    size_t at = kind == Kind::FcZ ? 4 + 1024 : 4;
    for (int i = 0; i < k; ++i)
        at += 16 + frames[i].Pixels.size();
    edit(bytes, at);
    return bytes;
}

// Gives back the loader's own verdict. False means that something was refused, not that nothing
// was loaded: sound frames may still be in the set.
bool Load(Kind kind, const std::vector<uint8_t> &bytes, int set, int first) {
    BinReader r(bytes);
    switch (kind) {
    case Kind::Fc3:
        return ReadFrameSetFc3(r, "damaged.fc3", set, first, false, false);
    case Kind::FcZ:
        return ReadFrameSetFcZ(r, "damaged.fcZ", set, first, false);
    case Kind::FcS:
        return ReadShadowSetFcS(r, "damaged.fcS", set, first, 0.8f, false);
    }
    // Reached only with a value outside the enum.
    return false;
}

// Every frame that a loader kept is whole: its stream lies inside its box and its length, its lists
// are there when counted, its name fits.
void ExpectLoadedFramesSound(int set) {
    // A failed ASSERT leaves this helper only; the calling test goes on with its next step.
    for (int i = 0; i < FrameSlotCount; ++i) {
        const TFrameRec *f = FrameTable[set][i].get();
        // Empty slots are normal here, since a refused frame leaves one behind.
        if (f == nullptr)
            continue;
        // 35 characters is the longest name a loader may keep; the cases below have 36 refused.
        ASSERT_LE(f->Name.size(), 35u);
        ASSERT_TRUE(ValidatePixelStream(*f)) << "slot " << i;
        // Each comparison works both ways: a count without a list would be read through null, and
        // a list without a count would be data nobody reaches.
        ASSERT_EQ(f->ShapeCount1 != 0, f->ShapeQuads1 != nullptr);
        ASSERT_EQ(f->ShapeCount2 != 0, f->ShapeQuads2 != nullptr);
        ASSERT_EQ(f->ShapeCount3 != 0, f->ShapeQuads3 != nullptr);
        ASSERT_EQ(f->QuadCount != 0, f->Quads != nullptr);
        ASSERT_EQ(f->HeightQuadCount != 0, f->HeightQuads != nullptr);
        ASSERT_EQ(f->PixelSize != 0, f->Pixels != nullptr);
    }
}

// Empties one set and the palettes (cheaper than clearing the whole table in long loops).
void ClearSet(int set) {
    GraphicsSets[set] = TGraphicsSet{};
    for (auto &slot : FrameTable[set])
        slot.reset();
    // Palettes are shared rather than kept per set, so repeated paletted loads would pile up
    // unless the list and its counter are both reset.
    Palettes.clear();
    PaletteCount = 0;
}

class DamagedGraphics : public GameStateTest {
protected:
    // Each test starts from empty tables, so a frame found later was put there by that test.
    void SetUp() override {
        ClearGraphicsState();
        DataPath = "/data/";
    }
};

TEST_F(DamagedGraphics, FramesAreRefusedWithAReport) {
    struct Case {
        const char *what;
        Kind kind;
        // A function, so that each image is built only when its case runs.
        std::function<std::vector<uint8_t>()> build;
        // Only the listed slots are checked for a frame. The others are not asserted empty,
        // because a loader that stops early may never reach them.
        std::vector<int> kept; // slots 0..2 that hold a frame afterwards
    };
    // Which frames survive depends on what was damaged. A wrong box or row count spoils one frame,
    // because its pixel length still shows where the next begins. A list count or pixel length
    // past the file loses that place, so later frames go too. The box cases move one side inward
    // by a single unit, which is enough to leave a row or span outside.
    const Case cases[] = {
        {"name of 36 characters",
         Kind::Fc3,
         [] {
             auto frames = ThreeFc3Frames();
             // One more than the limit. The name's length is still correct in the file, so frame 2
             // is found and kept.
             frames[1].Name = std::string(36, 'n');
             return WriteFc3File(frames);
         },
         {0, 2}},
        {"name of 255 characters",
         Kind::Fc3,
         [] {
             auto frames = ThreeFc3Frames();
             // The most a one-byte name length can express.
             frames[0].Name = std::string(255, 'n');
             return WriteFc3File(frames);
         },
         {1, 2}},
        {"shape count past the file",
         Kind::Fc3,
         [] { return Fc3With(0, [](auto &b, size_t a) { PatchU16(b, a + 56, 0xFFFF); }); },
         {}},
        {"mesh count past the file",
         Kind::Fc3,
         [] { return Fc3With(2, [](auto &b, size_t a) { PatchU16(b, a + 62, 0x7FFF); }); },
         {0, 1}},
        {"height count past the file",
         Kind::Fc3,
         [] { return Fc3With(2, [](auto &b, size_t a) { PatchU16(b, a + 64, 900); }); },
         {0, 1}},
        {"pixel length past the file",
         Kind::Fc3,
         [] {
             auto frames = ThreeFc3Frames();
             auto bytes = WriteFc3File(frames);
             // The pixel length is the first field of a record. A value this close to the 32-bit
             // maximum would wrap if added to a 32-bit read position, so a bounds check must not
             // be fooled by the sum.
             PatchU32(bytes, Fc3FrameStarts(frames)[1], 0xFFFFFFF0u);
             return bytes;
         },
         {0}},
        {"pixel length one past the end",
         Kind::Fc3,
         [] {
             auto frames = ThreeFc3Frames();
             auto bytes = WriteFc3File(frames);
             // The smallest possible overrun. It uses the last frame because an earlier one could
             // take the extra byte from the record after it.
             PatchU32(bytes, Fc3FrameStarts(frames)[2], static_cast<uint32_t>(frames[2].Pixels.size() + 1));
             return bytes;
         },
         {0, 1}},
        {"row above the box",
         Kind::Fc3,
         [] { return Fc3With(1, [](auto &b, size_t a) { AddU32(b, a + 16, 1); }); },
         {0, 2}},
        {"row below the box",
         Kind::Fc3,
         [] { return Fc3With(1, [](auto &b, size_t a) { AddU32(b, a + 24, -1); }); },
         {0, 2}},
        {"span left of the box",
         Kind::Fc3,
         [] { return Fc3With(1, [](auto &b, size_t a) { AddU32(b, a + 12, 1); }); },
         {0, 2}},
        {"span right of the box",
         Kind::Fc3,
         [] { return Fc3With(1, [](auto &b, size_t a) { AddU32(b, a + 20, -1); }); },
         {0, 2}},
        {"box upside down",
         Kind::Fc3,
         [] { return Fc3With(1, [](auto &b, size_t a) { PatchU32(b, a + 24, 0); }); },
         {0, 2}},
        {"more rows than the stream",
         Kind::Fc3,
         [] { return Fc3With(0, [](auto &b, size_t a) { AddU32(b, a + 8, 1); }); },
         {1, 2}},
        {"row count 65535",
         Kind::Fc3,
         [] { return Fc3With(0, [](auto &b, size_t a) { PatchU32(b, a + 8, 0xFFFF); }); },
         {1, 2}},
        {"file of three bytes",
         Kind::Fc3,
         [] {
             // Too short even for the four-byte frame count.
             return std::vector<uint8_t>{1, 0, 0};
         },
         {}},
        {"huge frame count",
         Kind::Fc3,
         [] {
             auto bytes = WriteFc3File({SampleFc3Frame("only", 0, true)});
             // The count claims 4294967295 frames while the file holds one. That one is kept, and
             // the loader has to stop when the bytes run out.
             PatchU32(bytes, 0, 0xFFFFFFFFu);
             return bytes;
         },
         {0}},
        {"paletted: palette cut short", Kind::FcZ, [] { return std::vector<uint8_t>(500, 1); }, {}},
        {"paletted: span right of the box",
         Kind::FcZ,
         [] { return SmallWith(Kind::FcZ, 1, [](auto &b, size_t a) { AddU16(b, a + 8, -1); }); },
         {0, 2}},
        {"paletted: row below the box",
         Kind::FcZ,
         [] { return SmallWith(Kind::FcZ, 0, [](auto &b, size_t a) { AddU16(b, a + 10, -1); }); },
         {1, 2}},
        {"paletted: more rows than the stream",
         Kind::FcZ,
         [] { return SmallWith(Kind::FcZ, 2, [](auto &b, size_t a) { AddU16(b, a + 12, 1); }); },
         {0, 1}},
        {"paletted: pixel length past the file",
         Kind::FcZ,
         [] { return SmallWith(Kind::FcZ, 2, [](auto &b, size_t a) { PatchU16(b, a + 14, 0xFFFF); }); },
         {0, 1}},
        {"paletted: header cut short",
         Kind::FcZ,
         [] {
             auto bytes = WriteFcZFile(SamplePalette(0), {SamplePalettedFrame(0)});
             // Leaves the count, the whole palette and 10 of the 16 header bytes.
             bytes.resize(4 + 1024 + 10);
             return bytes;
         },
         {}},
        {"shadow: span left of the box",
         Kind::FcS,
         [] { return SmallWith(Kind::FcS, 1, [](auto &b, size_t a) { AddU16(b, a + 4, 1); }); },
         {0, 2}},
        {"shadow: row above the box",
         Kind::FcS,
         [] { return SmallWith(Kind::FcS, 2, [](auto &b, size_t a) { AddU16(b, a + 6, 1); }); },
         {0, 1}},
        {"shadow: stream shorter than its rows",
         Kind::FcS,
         [] { return SmallWith(Kind::FcS, 0, [](auto &b, size_t a) { PatchU16(b, a + 12, 0xFFFF); }); },
         {1, 2}},
        {"shadow: pixel length past the file",
         Kind::FcS,
         [] { return SmallWith(Kind::FcS, 0, [](auto &b, size_t a) { PatchU16(b, a + 14, 0xFFFF); }); },
         {}},
    };
    const int set = SetEffects;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClearGraphicsState();
        // Slots filled earlier are replaced by what the damaged file holds for them.
        for (int i = 0; i < 3; ++i)
            FrameTable[set][i] = std::make_unique<TFrameRec>();
        const std::vector<uint8_t> bytes = c.build();
        // False is expected even where two of three frames load, so a caller can't treat it as an
        // empty set.
        EXPECT_FALSE(Load(c.kind, bytes, set, 0));
        EXPECT_TRUE(TrailHasReport());
        for (int i = 0; i < 3; ++i) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), i) != c.kept.end();
            if (kept) {
                EXPECT_NE(nullptr, FrameTable[set][i]) << "slot " << i;
            }
        }
        ExpectLoadedFramesSound(set);
        // The set's count must stay within the table even when the file claims far more frames.
        EXPECT_LE(GraphicsSets[set].FrameCount, static_cast<uint32_t>(FrameSlotCount));
    }
}

TEST_F(DamagedGraphics, RefusedFramesLeaveTheirSlotsEmpty) {
    auto frames = ThreeFc3Frames();
    frames[1].Name = std::string(40, 'n');
    // An older frame waits in the slot, so the null check below proves that a refusal clears it
    // rather than leaving stale data.
    FrameTable[SetEffects][1] = std::make_unique<TFrameRec>();
    const std::vector<uint8_t> bytes = WriteFc3File(frames);
    BinReader r(bytes);
    EXPECT_FALSE(ReadFrameSetFc3(r, "x.fc3", SetEffects, 0, false, false));
    EXPECT_EQ(nullptr, FrameTable[SetEffects][1]);
    EXPECT_EQ("third", FrameTable[SetEffects][2]->Name);
    // The refused frame still counts, which keeps "third" in slot 2 within range. Code that walks
    // the set must therefore expect null slots.
    EXPECT_EQ(3u, GraphicsSets[SetEffects].FrameCount);
}

TEST_F(DamagedGraphics, CutPaletteLoadsNothing) {
    std::vector<uint8_t> bytes = WriteFcZFile(SamplePalette(0), {SamplePalettedFrame(0)});
    // The count and palette need 4 + 1024 = 1028 bytes, so the palette ends 28 bytes early.
    bytes.resize(1000);
    BinReader r(bytes);
    EXPECT_FALSE(ReadFrameSetFcZ(r, "h.fcZ", 1, 0, false));
    // A partly read palette must not be registered, since frames would then refer to incomplete
    // colours.
    EXPECT_EQ(0, PaletteCount);
    EXPECT_TRUE(Palettes.empty());
    EXPECT_EQ("", GraphicsSets[1].Name);

    std::vector<uint8_t> pal = WritePalFile(SamplePalette(0));
    // One missing byte is enough for a refusal, and the output pointer must stay null.
    pal.pop_back();
    BinReader rp(pal);
    std::unique_ptr<uint8_t[]> palette;
    EXPECT_FALSE(ReadPaletteData(rp, palette));
    EXPECT_EQ(nullptr, palette);
}

TEST_F(DamagedGraphics, FramesStopAtTheLastSlot) {
    const std::vector<uint8_t> bytes = WriteFc3File(ThreeFc3Frames());
    BinReader r(bytes);
    // Two slots remain for three frames: the first two load and the third is turned away with a
    // report.
    EXPECT_FALSE(ReadFrameSetFc3(r, "x.fc3", SetEffects, FrameSlotCount - 2, false, false));
    EXPECT_TRUE(TrailHasReport());
    EXPECT_EQ("first", FrameTable[SetEffects][FrameSlotCount - 2]->Name);
    EXPECT_EQ("second", FrameTable[SetEffects][FrameSlotCount - 1]->Name);
    // Counts frames from the first slot used, not up to the highest slot number.
    EXPECT_EQ(2u, GraphicsSets[SetEffects].FrameCount);
    // Set and first slot outside the table load nothing.
    BinReader r2(bytes);
    // Both limits are one past the last valid index. Each attempt gets its own reader because the
    // previous one has already moved through the bytes.
    EXPECT_FALSE(ReadFrameSetFc3(r2, "x.fc3", GraphicsSetCount, 0, false, false));
    BinReader r3(bytes);
    EXPECT_FALSE(ReadFrameSetFc3(r3, "x.fc3", 1, FrameSlotCount, false, false));
}

// Every cut and every flipped byte of small files: the loaders never fault and keep only sound frames.
TEST_F(DamagedGraphics, CutAndFlippedFilesNeverFault) {
    // The pictures are tiny because each byte of each file costs several loads, and each load is
    // followed by a walk over the whole set.
    TFrameCanvas tiny(6, 5, 254, 253);
    tiny.FillRect(254, 254, 258, 256, TInk::Rgb(1, 2, 3, 200));
    tiny.Set(255, 253, TInk::Rgb(9, 9, 9));
    TFc3FrameData f = MakeFc3Frame("tiny.psp", tiny);
    // One block shape and one height quad give the flips some list counts and entries to damage.
    f.Shapes2 = {ShapeRect(-1, -1, 1, 1)};
    f.HeightQuads = {HeightRect(0, 0, 2, 2, 5)};
    TFrameCanvas tinyPal(6, 5, 254, 253);
    tinyPal.FillRect(254, 254, 259, 255, TInk::Paletted(3, 1, 160));
    TFrameCanvas tinyShade(6, 5, 254, 253);
    tinyShade.FillRect(255, 253, 257, 257, TInk::Shade(9));
    // Two frames per file, so that damage in the first can also shift where the second is read.
    const std::pair<Kind, std::vector<uint8_t>> files[] = {
        {Kind::Fc3, WriteFc3File({f, f})},
        {Kind::FcZ, WriteFcZFile(SamplePalette(0), {MakePalettedFrame(tinyPal), MakePalettedFrame(tinyPal)})},
        {Kind::FcS, WriteFcSFile({MakeShadowFrame(tinyShade), MakeShadowFrame(tinyShade)})},
    };
    for (const auto &[kind, good] : files) {
        // Runs from an empty file to one byte short of complete; each of these must be refused.
        for (size_t cut = 0; cut < good.size(); ++cut) {
            ClearSet(30);
            std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_FALSE(Load(kind, bytes, 30, 0)) << "cut " << cut;
            ExpectLoadedFramesSound(30);
        }
        // The palette's bytes are plain data; flip the rest.
        const size_t from = kind == Kind::FcZ ? 4 + 1024 : 0;
        for (size_t at = from; at < good.size(); ++at)
            for (uint8_t mask : {0x01, 0x80, 0xFF}) {
                // Frames left by the previous round would otherwise be checked as if this load had
                // made them.
                ClearSet(30);
                std::vector<uint8_t> bytes = good;
                // The masks change the lowest bit, the highest bit or all bits: 0x02 becomes 0x03,
                // 0x82 or 0xFD. Lengths and counts thus get both small and large errors.
                bytes[at] ^= mask;
                // The result is ignored on purpose: a flipped colour byte still leaves a valid
                // file, while a flipped length does not. Either answer is fine as long as the kept
                // frames are sound.
                Load(kind, bytes, 30, 1990);
                ExpectLoadedFramesSound(30);
            }
        ClearSet(30);
        // The undamaged image must load, which shows that the refusals above come from the damage
        // and not from the samples.
        EXPECT_TRUE(Load(kind, good, 30, 0));
    }
}

} // namespace
