/*
 * Checks the byte reader and writer that the data formats are built on, mostly by writing values
 * and reading them back in the same order, or by reading small hand-made arrays. The reader keeps
 * a failed state: once a read, skip or seek leaves the data, later reads fail as well. For that
 * reason the tests start a new BinReader after each expected failure.
 */
#include "data/binio.h"

#include <gtest/gtest.h>

TEST(BinIo, EveryFieldTypeRoundTripsLittleEndian) {
    BinWriter w;
    w.U8(0xAB);
    w.I8(-2);
    w.U16(0x1234);
    w.I16(-300);
    w.U32(0xDEADBEEF);
    w.I32(-123456);
    w.U64(0x0102030405060708ull);
    w.I64(-5);
    w.F32(1.5f);
    w.F64(-2.25);
    w.Bool(true);
    w.ShortString("abc", 5);
    // Little-endian on the wire whatever the host.
    EXPECT_EQ(w.Buffer()[2], 0x34);
    // The U8 and the I8 take bytes 0 and 1, so the U16 starts at 2 with its low byte.
    EXPECT_EQ(w.Buffer()[3], 0x12);
    // The last 6 is the short string: a length byte and the full 5-byte field, although "abc"
    // fills three of them.
    EXPECT_EQ(w.Size(), 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 1 + 6u);

    BinReader r(w.Buffer());
    EXPECT_EQ(r.U8(), 0xAB);
    EXPECT_EQ(r.I8(), -2);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.I16(), -300);
    EXPECT_EQ(r.U32(), 0xDEADBEEFu);
    EXPECT_EQ(r.I32(), -123456);
    EXPECT_EQ(r.U64(), 0x0102030405060708ull);
    EXPECT_EQ(r.I64(), -5);
    // 1.5 and -2.25 are exact in binary, so plain equality is enough.
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_EQ(r.F64(), -2.25);
    EXPECT_TRUE(r.Bool());
    EXPECT_EQ(r.ShortString(5), "abc");
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
}

TEST(BinIo, ReadPastTheEndFailsReturnsZeroAndStaysFailed) {
    const uint8_t data[3] = {1, 2, 3};
    BinReader r(data, sizeof(data));
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_EQ(r.U32(), 0u); // only one byte left
    EXPECT_TRUE(r.Failed());
    // The failed read gives up the last byte too, though it was never delivered.
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(r.U8(), 0); // later reads fail too, even ones that would have fitted before
    // Filled with 9 so that the zeros below prove a failed read clears the buffer.
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(r.Bytes(out, 4));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[3], 0);
}

TEST(BinIo, SeekSkipAndTakeAreBounded) {
    const uint8_t data[4] = {10, 20, 30, 40};
    BinReader r(data, sizeof(data));
    EXPECT_TRUE(r.Seek(4)); // the end itself is a valid position
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.Seek(1));
    const uint8_t *p = r.Take(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 20);
    EXPECT_EQ(r.Pos(), 3u);
    EXPECT_EQ(r.Take(2), nullptr);
    EXPECT_TRUE(r.Failed());

    BinReader s(data, sizeof(data));
    EXPECT_FALSE(s.Skip(5));
    EXPECT_TRUE(s.Failed());
    BinReader t(data, sizeof(data));
    EXPECT_FALSE(t.Seek(5));
    EXPECT_TRUE(t.Failed());
    // A huge size must not wrap around the bounds test.
    BinReader u(data, sizeof(data));
    // Moves to position 1, where adding SIZE_MAX would wrap to 0 and look as if it were in bounds.
    u.U8();
    EXPECT_EQ(u.Take(SIZE_MAX), nullptr);
    EXPECT_TRUE(u.Failed());
}

TEST(BinIo, ShortStrings) {
    // One field of n characters after its length byte, read both ways. A length above n fails the
    // strict read and is cut to n by the lenient one; both refuse a field that the data ends
    // inside.
    struct Case {
        std::vector<uint8_t> bytes;
        size_t n;
        std::string strict;
        bool strictOk;
        std::string lenient;
        bool lenientOk;
    };
    const Case cases[] = {
        {{3, 'a', 'b', 'c', 'x'}, 4, "abc", true, "abc", true}, // unused bytes ignored
        {{0, 'a', 'b'}, 2, "", true, "", true},                 // empty
        {{5, 'a', 'b', 'c'}, 3, "abc", false, "abc", true},     // length above n: damage
        {{255, 'a', 'b', 'c'}, 3, "abc", false, "abc", true},
        {{2, 'a'}, 3, "", false, "", false}, // field cut short by the end
        {{}, 3, "", false, "", false},
    };
    for (const Case &c : cases) {
        BinReader strict(c.bytes);
        EXPECT_EQ(strict.ShortString(c.n), c.strict);
        EXPECT_EQ(strict.Ok(), c.strictOk);
        BinReader lenient(c.bytes);
        EXPECT_EQ(lenient.ShortStringLenient(c.n), c.lenient);
        EXPECT_EQ(lenient.Ok(), c.lenientOk);
    }
}

TEST(BinIo, WriterCutsLongStringsAndPatchesSizes) {
    BinWriter w;
    w.U32(0);
    w.ShortString("abcdef", 3);
    // 4 bytes for the number, 1 for the length and 3 for the cut text.
    ASSERT_EQ(w.Size(), 8u);
    EXPECT_EQ(w.Buffer()[4], 3);
    w.PatchU32(0, 0x11223344);
    // Bytes 6 and 7 are the second and third characters of the string, hence "a\xFF\xFF" below.
    w.PatchU32(6, 0xFFFFFFFF); // runs past the end: only the bytes that exist change
    ASSERT_EQ(w.Size(), 8u);
    BinReader r(w.Buffer());
    EXPECT_EQ(r.U32(), 0x11223344u);
    EXPECT_EQ(r.ShortString(3), "a\xFF\xFF");
}
