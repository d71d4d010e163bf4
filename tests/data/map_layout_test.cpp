// The map file's records against the byte layout of the format: values set at the format's absolute
// offsets must come out of the reader in the right fields, and the writer must put them back at the
// same offsets. A mistake made alike in the reader and the writer cannot pass this, as it would pass a
// round trip.
#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "data/map_format.h"

namespace {

// How a field is checked: read from the bytes and written back (Plain); read only, since the writer
// takes it from the record's lists (Count); or set by the reader from other fields, not from its bytes
// (Derived).
enum FieldUse { Plain, Count, Derived };

// One value placed at a fixed offset of a record. Its use decides which steps of the test touch
// it: Plain fields are poked, read and compared after writing, Count fields are poked and read,
// and Derived fields are only read.
struct Field {
    size_t Offset;
    int Width; // bytes
    // Wide enough for signed numbers and for the bit pattern of a float. Only the lowest Width
    // bytes are poked and compared.
    int64_t Value;
    FieldUse Use = Plain;
};

// Everything the test needs to know about one record type. The two functions hide the record's own
// type, so that one loop can run over all of them.
struct Layout {
    const char *Name;
    // The whole size in the file, including bytes that no field covers. The reader must consume
    // exactly this many and the writer must produce exactly this many.
    size_t Size;
    std::vector<Field> Fields;
    // Reads one record and gives the fields' values in the order of Fields.
    std::function<std::vector<int64_t>(BinReader &)> Read;
    // Reads one record and writes it again.
    std::function<void(BinReader &, BinWriter &)> Rewrite;
};

// Floats are compared by their bits, so there is no rounding tolerance and they can be poked like
// integers. For example 1.5f becomes 0x3FC00000.
int64_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// Joins a reader and a writer into one step for record types whose reader needs nothing but the
// record. Both are captured by value, so the result can outlive this call. Records whose reader
// also returns list counts need a lambda of their own.
template <typename T, typename ReadFn, typename WriteFn> auto Rewriter(ReadFn read, WriteFn write) {
    return [read, write](BinReader &r, BinWriter &w) {
        T rec;
        read(r, rec);
        write(w, rec);
    };
}

// Builds the table of records. When a field is added, its entry in the list and its value in the
// Read function must take the same position, because the test pairs them by index.
std::vector<Layout> Layouts() {
    std::vector<Layout> l;
    // The names are length-prefixed: a length byte at 8 followed by 32 bytes of text puts the next
    // length byte at 41. Only the first character is poked, so the set name is 'a' and four zero
    // bytes. A size of 5 then proves that the length byte counts, not a terminator.
    l.push_back({"placed frame",
                 92,
                 {{0, 4, 7},
                  {4, 4, 9},
                  {8, 1, 5},
                  {9, 1, 'a'},
                  {41, 1, 2},
                  {42, 1, 'f'},
                  {76, 4, -1234},
                  {80, 4, 4321},
                  {84, 1, 1},
                  {86, 2, 300},
                  {88, 2, -12}},
                 [](BinReader &r) {
                     TPlacedFrameFile f;
                     ReadPlacedFrame(r, f);
                     // The sizes need a cast because a braced list does not accept the narrowing
                     // from size_t to int64_t.
                     return std::vector<int64_t>{f.CellX,
                                                 f.CellY,
                                                 static_cast<int64_t>(f.SetName.size()),
                                                 f.SetName.at(0),
                                                 static_cast<int64_t>(f.FrameName.size()),
                                                 f.FrameName.at(0),
                                                 f.X,
                                                 f.Y,
                                                 f.Mirrored,
                                                 f.Scale,
                                                 f.Height};
                 },
                 Rewriter<TPlacedFrameFile>(ReadPlacedFrame, WritePlacedFrame)});
    // The bytes at 44, 64 and 76 stay 0 in the input. The reader must fill those positions from
    // the base position at 0, 4 and 8, so a reader that took them from the file would give 0
    // instead of 11, 22 and -33.
    l.push_back({"static light",
                 88,
                 {{0, 4, 11},
                  {4, 4, 22},
                  {8, 4, -33},
                  {12, 1, 200},
                  {14, 1, 150},
                  {16, 4, 500},
                  {20, 1, 10},
                  {21, 1, 240},
                  {22, 1, 30},
                  {23, 1, 40},
                  {24, 4, 255},
                  {28, 4, 77},
                  {32, 4, 3},
                  {40, 4, 5},
                  {80, 4, 99},
                  {84, 4, Bits(1.5f)},
                  {44, 4, 11, Derived},
                  {64, 4, 22, Derived},
                  {76, 4, -33, Derived}},
                 [](BinReader &r) {
                     TLightRec x;
                     ReadLightRec(r, x);
                     return std::vector<int64_t>{x.BaseX, x.BaseY, x.BaseZ, x.Red, x.Blue, x.Radius,
                                                 x.IntensityMin, x.IntensityMax, x.IntensityFrom,
                                                 x.IntensityTo, x.Intensity, x.IntensityTimer, x.JitterX,
                                                 x.JitterZ, x.MoveTimer, Bits(x.IntensityScale),
                                                 // the current and target positions start at rest
                                                 x.X, x.FromY, x.ToZ};
                 },
                 Rewriter<TLightRec>(ReadLightRec, WriteLightRec)});
    // Three 4-byte values fill the 12 bytes without a gap.
    l.push_back({"light link",
                 12,
                 {{0, 4, 3}, {4, 4, 4}, {8, 4, 5}},
                 [](BinReader &r) {
                     TLightLink x;
                     ReadLightLink(r, x);
                     return std::vector<int64_t>{x.CellX, x.CellY, x.FrameIndex};
                 },
                 Rewriter<TLightLink>(ReadLightLink, WriteLightLink)});
    // The record is packed: three colour bytes at 24 to 26 push the counts to the odd offsets 27,
    // 31 and 35. Copying it into a struct with ordinary alignment would misplace them, so it has
    // to be read field by field.
    l.push_back({"water area",
                 39,
                 {{0, 4, 2},
                  {4, 4, -7},
                  {8, 4, 10},
                  {20, 4, 99},
                  {24, 1, 1},
                  {26, 1, 3},
                  {27, 4, 6},
                  {31, 4, 9},
                  {35, 4, 2}},
                 [](BinReader &r) {
                     TWaterAreaHead x;
                     ReadWaterAreaHead(r, x);
                     return std::vector<int64_t>{x.Floor,         x.Kept,        x.MinX,
                                                 x.MaxY,          x.ColourR,     x.ColourB,
                                                 x.TriangleCount, x.VertexCount, x.WordCount};
                 },
                 Rewriter<TWaterAreaHead>(ReadWaterAreaHead, WriteWaterAreaHead)});
    // The depth is a single byte at 8, yet the record runs to 16. The reader has to skip the rest,
    // or the next point would start too early.
    l.push_back({"water point",
                 16,
                 {{0, 4, -5}, {4, 4, 6}, {8, 1, 24}},
                 [](BinReader &r) {
                     TWaterPoint x;
                     ReadWaterPoint(r, x);
                     return std::vector<int64_t>{x.X, x.Y, x.Depth};
                 },
                 Rewriter<TWaterPoint>(ReadWaterPoint, WriteWaterPoint)});
    // The mask 0x81 has its top bit set. The comparison looks at the low byte only, so it holds
    // whether the field is signed or not.
    l.push_back(
        {"beast spawner",
         32,
         {{0, 4, 300}, {4, 4, 400}, {8, 1, 2}, {9, 1, 5}, {10, 1, 0x81}, {12, 4, 3}, {16, 4, 9}, {20, 4, 4}},
         [](BinReader &r) {
             TBeastSpawner x;
             ReadBeastSpawner(r, x);
             return std::vector<int64_t>{x.X,       x.Y,        x.Floor,    x.Kind,
                                         x.DirMask, x.MinDelay, x.MaxDelay, x.Limit};
         },
         Rewriter<TBeastSpawner>(ReadBeastSpawner, WriteBeastSpawner)});
    // The list lengths come back beside the record, in the counts, because this reader does not
    // fill the lists themselves.
    l.push_back({"river",
                 68,
                 {{8, 4, 1, Count},
                  {12, 4, 2, Count},
                  {20, 4, 4, Count},
                  {24, 4, 2},
                  {28, 4, 3},
                  {44, 4, Bits(0.25f)},
                  {48, 1, 1},
                  {52, 4, Bits(3.0f)}},
                 [](BinReader &r) {
                     TRiver x;
                     TRiverCounts c;
                     ReadRiver(r, x, c);
                     return std::vector<int64_t>{c.List1,   c.List2,           c.Points,  x.PointsPerRow,
                                                 x.NumRows, Bits(x.TexOffset), x.Forward, Bits(x.Speed)};
                 },
                 [](BinReader &r, BinWriter &w) {
                     // The record's lists are still empty when it is written, so the counts at 8,
                     // 12 and 20 cannot come out as they went in. That is why they are marked
                     // Count.
                     TRiver x;
                     TRiverCounts c;
                     ReadRiver(r, x, c);
                     WriteRiver(w, x);
                 }});
    // Four colour bytes fit between the position and the texture coordinates, which keeps the
    // floats at multiples of 4.
    l.push_back({"river vertex",
                 24,
                 {{0, 4, 1},
                  {4, 4, 2},
                  {8, 1, 3},
                  {9, 1, 4},
                  {10, 1, 5},
                  {11, 1, 6},
                  {12, 4, Bits(0.5f)},
                  {16, 4, Bits(0.75f)}},
                 [](BinReader &r) {
                     TRiverVertex x;
                     ReadRiverVertex(r, x);
                     return std::vector<int64_t>{x.X,    x.Y,     x.Red,     x.Green,
                                                 x.Blue, x.Alpha, Bits(x.U), Bits(x.V)};
                 },
                 Rewriter<TRiverVertex>(ReadRiverVertex, WriteRiverVertex)});
    // The -1 is stored as the single byte 0xFF, and the -0.5f checks that a sign survives in the
    // orientation.
    l.push_back({"light grid vertex",
                 24,
                 {{0, 4, Bits(0.5f)},
                  {4, 4, Bits(-0.5f)},
                  {8, 4, Bits(0.25f)},
                  {12, 4, Bits(1.0f)},
                  {16, 1, 9},
                  {17, 1, 8},
                  {18, 1, 7},
                  {19, 1, -1}},
                 [](BinReader &r) {
                     TLightGridVertex x;
                     ReadLightGridVertex(r, x);
                     return std::vector<int64_t>{Bits(x.Orientation[0]),
                                                 Bits(x.Orientation[1]),
                                                 Bits(x.Orientation[2]),
                                                 Bits(x.Orientation[3]),
                                                 x.Red,
                                                 x.Green,
                                                 x.Blue,
                                                 x.LightCount};
                 },
                 Rewriter<TLightGridVertex>(ReadLightGridVertex, WriteLightGridVertex)});
    // The facing sits at 16, not directly after the floor, so the four bytes from 12 have to be
    // skipped.
    l.push_back({"start point",
                 20,
                 {{0, 4, 70}, {4, 4, 80}, {8, 4, 1}, {16, 4, 5}},
                 [](BinReader &r) {
                     TStartPoint x;
                     ReadStartPoint(r, x);
                     return std::vector<int64_t>{x.X, x.Y, x.Floor, x.Facing};
                 },
                 Rewriter<TStartPoint>(ReadStartPoint, WriteStartPoint)});
    // Most values here are 16-bit. The state is one byte at 10, and the link id starts at 12, so
    // the byte at 11 must be passed over.
    l.push_back({"emitter",
                 24,
                 {{0, 2, 1},
                  {2, 2, -90},
                  {4, 2, 100},
                  {6, 2, 7},
                  {10, 1, 1},
                  {12, 2, -1},
                  {14, 2, 712},
                  {16, 2, 300},
                  {18, 2, 100},
                  {20, 2, 5},
                  {22, 2, 6}},
                 [](BinReader &r) {
                     TEmitter x;
                     ReadEmitter(r, x);
                     return std::vector<int64_t>{x.Floor, x.X,      x.Y,     x.Word,    x.State,   x.LinkId,
                                                 x.Kind,  x.Period, x.Delay, x.Counter, x.BurnTime};
                 },
                 Rewriter<TEmitter>(ReadEmitter, WriteEmitter)});
    // The number of targets is returned through a separate argument; the targets are records of
    // their own, tested below.
    l.push_back(
        {"switch",
         48,
         {{0, 2, 1}, {2, 2, 200}, {4, 2, 150}, {10, 2, 52}, {12, 1, 1}, {14, 2, 3}, {20, 2, 2, Count}},
         [](BinReader &r) {
             TSwitch x;
             int16_t n = 0;
             ReadSwitch(r, x, n);
             return std::vector<int64_t>{x.Floor, x.X, x.Y, x.Kind, x.State, x.Master, n};
         },
         [](BinReader &r, BinWriter &w) {
             TSwitch x;
             int16_t n = 0;
             ReadSwitch(r, x, n);
             WriteSwitch(w, x);
         }});
    // Five 16-bit values take 10 of the 12 bytes, and the last two still belong to the record.
    l.push_back({"switch target",
                 12,
                 {{0, 2, 4}, {2, 2, 11}, {4, 2, 1}, {6, 2, 300}, {8, 2, 310}},
                 [](BinReader &r) {
                     TSwitchTarget x;
                     ReadSwitchTarget(r, x);
                     return std::vector<int64_t>{x.Index, x.Kind, x.Floor, x.X, x.Y};
                 },
                 Rewriter<TSwitchTarget>(ReadSwitchTarget, WriteSwitchTarget)});
    // The two counts differ, 1 spot and 2 links, so a reader that swapped them would fail.
    l.push_back({"map item",
                 28,
                 {{0, 2, 101},
                  {2, 1, 10},
                  {3, 1, 20},
                  {4, 1, 30},
                  {6, 2, 1},
                  {8, 2, 12},
                  {10, 2, 13},
                  {24, 2, 1, Count},
                  {26, 2, 2, Count}},
                 [](BinReader &r) {
                     TMapItem x;
                     int16_t spots = 0, links = 0;
                     ReadMapItem(r, x, spots, links);
                     return std::vector<int64_t>{x.ItemType, x.Red, x.Green, x.Blue, x.Floor,
                                                 x.X,        x.Y,   spots,   links};
                 },
                 [](BinReader &r, BinWriter &w) {
                     TMapItem x;
                     int16_t spots = 0, links = 0;
                     ReadMapItem(r, x, spots, links);
                     WriteMapItem(w, x);
                 }});
    // Only 6 of the 8 bytes carry values; the trailing two are part of the record's size.
    l.push_back({"item spot",
                 8,
                 {{0, 2, 1}, {2, 2, 2}, {4, 2, 3}},
                 [](BinReader &r) {
                     TItemSpot x;
                     ReadItemSpot(r, x);
                     return std::vector<int64_t>{x.Floor, x.X, x.Y};
                 },
                 Rewriter<TItemSpot>(ReadItemSpot, WriteItemSpot)});
    // Four 16-bit values fill this record completely, unlike the item spot of the same size.
    l.push_back({"door link",
                 8,
                 {{0, 2, 1}, {2, 2, 4}, {4, 2, 5}, {6, 2, 22}},
                 [](BinReader &r) {
                     TDoorLink x;
                     ReadDoorLink(r, x);
                     return std::vector<int64_t>{x.Floor, x.X, x.Y, x.Door};
                 },
                 Rewriter<TDoorLink>(ReadDoorLink, WriteDoorLink)});
    // The values end at 8, but the record is 10 bytes long. The -4 is stored as FC FF and checks
    // that coordinates may be negative.
    l.push_back({"forest gate",
                 10,
                 {{0, 2, 1}, {2, 2, 2}, {4, 2, 3}, {6, 2, -4}},
                 [](BinReader &r) {
                     TForestGate x;
                     ReadForestGate(r, x);
                     return std::vector<int64_t>{x.X1, x.Y1, x.X2, x.Y2};
                 },
                 Rewriter<TForestGate>(ReadForestGate, WriteForestGate)});
    // Packed to 6 bytes, with no padding at the end as the item spot has.
    l.push_back({"beast point",
                 6,
                 {{0, 2, 1}, {2, 2, 40}, {4, 2, -50}},
                 [](BinReader &r) {
                     TBeastPoint x;
                     ReadBeastPoint(r, x);
                     return std::vector<int64_t>{x.Floor, x.X, x.Y};
                 },
                 Rewriter<TBeastPoint>(ReadBeastPoint, WriteBeastPoint)});
    // The same layout as a beast point, checked separately because it has its own reader and
    // writer.
    l.push_back({"pickup spawn",
                 6,
                 {{0, 2, 1}, {2, 2, 60}, {4, 2, 70}},
                 [](BinReader &r) {
                     TPickupSpawn x;
                     ReadPickupSpawn(r, x);
                     return std::vector<int64_t>{x.Floor, x.X, x.Y};
                 },
                 Rewriter<TPickupSpawn>(ReadPickupSpawn, WritePickupSpawn)});
    // The number of links follows from the list and is a Count, while the number of open links is
    // stored on its own. So the writer must put back the 2 at offset 26 even though the list is
    // empty here.
    l.push_back({"walk point",
                 40,
                 {{0, 4, 100}, {4, 4, 200}, {8, 1, 1}, {24, 2, 3, Count}, {26, 2, 2}},
                 [](BinReader &r) {
                     TWalkPoint x;
                     int16_t links = 0;
                     ReadWalkPoint(r, x, links);
                     return std::vector<int64_t>{x.X, x.Y, x.Floor, links, x.OpenLinkCount};
                 },
                 [](BinReader &r, BinWriter &w) {
                     TWalkPoint x;
                     int16_t links = 0;
                     ReadWalkPoint(r, x, links);
                     WriteWalkPoint(w, x);
                 }});
    // The distance -1 fills all four bytes with 0xFF and has to come back negative, or at least
    // with the same 32 bits.
    l.push_back({"nearest container",
                 8,
                 {{0, 4, 5}, {4, 4, -1}},
                 [](BinReader &r) {
                     TNearestContainer x;
                     ReadNearestContainer(r, x);
                     return std::vector<int64_t>{x.ContainerIndex, x.Distance};
                 },
                 Rewriter<TNearestContainer>(ReadNearestContainer, WriteNearestContainer)});
    return l;
}

// Writes the value with its lowest byte first: 300 in two bytes becomes 2C 01. The cast to
// unsigned gives negative values their two's complement bytes, so -12 becomes F4 FF. A field
// reaching past the record makes at() throw instead of writing outside the buffer.
void Poke(std::vector<uint8_t> &b, const Field &f) {
    for (int i = 0; i < f.Width; ++i)
        b.at(f.Offset + i) = static_cast<uint8_t>(static_cast<uint64_t>(f.Value) >> (8 * i));
}

// A value as the field's width holds it, sign-extended where the reader's field is signed.
bool SameValue(int64_t read, const Field &f) {
    // For a width of 2 the mask is 0xFFFF, so -12 and 65524 count as equal. A width of 8 needs its
    // own case, since shifting a 64-bit value by 64 is undefined.
    const uint64_t mask = f.Width == 8 ? ~0ull : (1ull << (8 * f.Width)) - 1;
    return (static_cast<uint64_t>(read) & mask) == (static_cast<uint64_t>(f.Value) & mask);
}

} // namespace

TEST(MapLayout, RecordsSitAtTheFormatsOffsets) {
    for (const Layout &layout : Layouts()) {
        SCOPED_TRACE(layout.Name);
        // Starting from zeros makes a value read from a wrong, unlisted offset show up as 0.
        std::vector<uint8_t> bytes(layout.Size, 0);
        for (const Field &f : layout.Fields)
            if (f.Use != Derived)
                Poke(bytes, f);
        BinReader r(bytes);
        const std::vector<int64_t> values = layout.Read(r);
        EXPECT_TRUE(r.Ok());
        EXPECT_EQ(r.Remaining(), 0u); // the reader takes the record's whole size
        // Must stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(values.size(), layout.Fields.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_TRUE(SameValue(values[i], layout.Fields[i]))
                << "offset " << layout.Fields[i].Offset << ": read " << values[i];

        // The first reader has reached the end of the bytes, so the rewrite needs a fresh one.
        BinReader again(bytes);
        BinWriter w;
        layout.Rewrite(again, w);
        const std::vector<uint8_t> out = w.Take();
        // Stops here if the size is wrong; the comparison below indexes the output without a
        // bounds check.
        ASSERT_EQ(out.size(), layout.Size);
        for (const Field &f : layout.Fields) {
            if (f.Use != Plain)
                continue;
            // Only the bytes of listed fields are compared. What the writer puts into the gaps
            // between them is left open.
            for (int i = 0; i < f.Width; ++i)
                EXPECT_EQ(out[f.Offset + i], bytes[f.Offset + i]) << "offset " << f.Offset + i;
        }
    }
}
