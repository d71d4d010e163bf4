/*
 * Checks how entries are found and read across the three paks, and what happens when a pak is
 * empty, missing or damaged. A test fills the fixture's lists, or writes an image by hand, before
 * Open puts the paks in place and reads their directories. A successful look-up points the shared
 * PakStream at the entry and sets PakEntrySize, and the reads that follow go on from there, so the
 * order of look-ups and reads matters. The error trail is shared too and is cleared before a check
 * that depends on it.
 */
#include "core/err_sites.h"
#include "core/game_state.h"
#include "data/binio.h"
#include "data/paks.h"
#include "platform/files.h"
#include "tests/support/pak_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Searches the whole ring, so the report need not be the latest entry. It tells that a report was
// made since the last clear, not how many or for which name.
bool ErrorReported() {
    return std::find(std::begin(ErrSiteRing), std::end(ErrSiteRing), SiteReportError) !=
           std::end(ErrSiteRing);
}
void ClearErrorTrail() {
    std::fill(std::begin(ErrSiteRing), std::end(ErrSiteRing), 0);
}
} // namespace

TEST(Paks, LookUpOrderPrefersLaterPaksAndMapsSkipPak25) {
    // Each entry's text names the pak it was put in, so the bytes read show which copy was chosen.
    PakFixture paks;
    paks.Pak01 = {MakePakFile("SHARED.FC3", "from01"), MakePakFile("M.MPK", "map01"),
                  MakePakFile("ONLY01.PAL", "pal01")};
    paks.Pak21 = {MakePakFile("M.MPK", "map21"), MakePakFile("IN2125.PAL", "from21")};
    paks.Pak25 = {MakePakFile("SHARED.FC3", "from25"), MakePakFile("ONLY25.MPK", "map25"),
                  MakePakFile("IN2125.PAL", "from25")};
    paks.Open();

    // An entry in "25" and "21": "25" is looked at first.
    ASSERT_TRUE(SeekInPaks("IN2125.PAL"));
    EXPECT_EQ(PakStream, &Pak25Stream);
    EXPECT_EQ(ReadTextFromPakStream(6), "from25");

    ASSERT_TRUE(SeekInPaks("SHARED.FC3"));
    EXPECT_EQ(PakStream, &Pak25Stream);
    EXPECT_EQ(PakEntrySize, 6u);
    EXPECT_EQ(ReadTextFromPakStream(6), "from25");

    uint32_t offset = 0, size = 0;
    ASSERT_TRUE(SeekMapInPaks("M.MPK", offset, size));
    // M.MPK is in "01" as well, so this fixes the map order: "21" before "01".
    EXPECT_EQ(PakStream, &Pak21Stream);
    EXPECT_EQ(size, 5u);
    // An entry takes 1 length byte, 35 name bytes and two 4-byte numbers, 44 in all. M.MPK is the
    // first of two, so its data starts at 4 + 88 = 92.
    EXPECT_EQ(offset, 4u + 2 * 44u); // two entries' directory, then the data
    EXPECT_EQ(ReadTextFromPakStream(size), "map21");

    ASSERT_TRUE(SeekInPaks("ONLY01.PAL"));
    EXPECT_EQ(PakStream, &Pak01Stream);
    EXPECT_EQ(ReadTextFromPakStream(5), "pal01");

    // A map only in "25" is not a map for the map loader, and not finding it is silent.
    ClearErrorTrail();
    // Marker values: a failed map look-up must leave both outputs as they were, and PakStream
    // where the last successful look-up set it.
    offset = 77;
    size = 88;
    EXPECT_FALSE(SeekMapInPaks("ONLY25.MPK", offset, size));
    EXPECT_EQ(offset, 77u);
    EXPECT_EQ(size, 88u);
    EXPECT_EQ(PakStream, &Pak01Stream);
    EXPECT_FALSE(ErrorReported());
    // ...while the general look-up does find it.
    ASSERT_TRUE(SeekInPaks("ONLY25.MPK"));
    EXPECT_EQ(ReadTextFromPakStream(5), "map25");
}

TEST(Paks, NamesMatchInAnyCaseButOtherwiseExactly) {
    PakFixture paks;
    paks.Pak01 = {MakePakFile("font de.fc3", "font"), MakePakFile("Map01_01.mpk", "map")};
    paks.Open();
    ASSERT_EQ(Pak01Dir.Count, 2u);
    EXPECT_EQ(Pak01Dir.Entries[0].Name, "FONT DE.FC3"); // stored in capitals, in file order
    EXPECT_EQ(Pak01Dir.Entries[1].Name, "MAP01_01.MPK");

    ASSERT_TRUE(SeekInPaks("Font De.fc3"));
    EXPECT_EQ(ReadTextFromPakStream(4), "font");
    uint32_t offset, size;
    ASSERT_TRUE(SeekMapInPaks("map01_01.mpk", offset, size));
    EXPECT_EQ(ReadTextFromPakStream(size), "map");

    // In turn: a folder in front, one character short, one too many, no extension, a leading
    // space, and no name at all.
    const char *misses[] = {"data\\MAP01_01.MPK", "MAP01_01.MP",  "MAP01_01.MPKX",
                            "MAP01_01",           " FONT DE.FC3", ""};
    for (const char *name : misses) {
        TFileStream *before = PakStream;
        // Cleared for each name, or the first miss's report would satisfy the check for all the
        // later ones.
        ClearErrorTrail();
        EXPECT_FALSE(SeekInPaks(name)) << name;
        EXPECT_EQ(PakStream, before) << name;
        EXPECT_TRUE(ErrorReported()) << name; // a missing entry is recorded
    }
}

TEST(Paks, TwoLookUpsInARowMoveTheSharedStream) {
    PakFixture paks;
    paks.Pak01 = {MakePakFile("A.FC3", "aaaaAAAA"), MakePakFile("B.FC3", "bbbbBBBB")};
    paks.Open();
    ASSERT_TRUE(SeekInPaks("A.FC3"));
    ASSERT_TRUE(SeekInPaks("B.FC3"));
    EXPECT_EQ(ReadTextFromPakStream(4), "bbbb");
    EXPECT_EQ(ReadTextFromPakStream(4), "BBBB"); // reading continues in the second entry
    // A reader that interleaves look-ups seeks its own entry again.
    ASSERT_TRUE(SeekInPaks("A.FC3"));
    EXPECT_EQ(ReadTextFromPakStream(4), "aaaa");

    std::vector<uint8_t> whole;
    // ReadPakEntry seeks for itself, so it gets all 8 bytes although the stream stands in the
    // middle of A.FC3.
    ASSERT_TRUE(ReadPakEntry("b.fc3", whole));
    EXPECT_EQ(std::string(whole.begin(), whole.end()), "bbbbBBBB");
    // The vector still holds B.FC3's bytes here; a miss must empty it rather than leave them for
    // the caller.
    EXPECT_FALSE(ReadPakEntry("C.FC3", whole));
    EXPECT_TRUE(whole.empty());
}

TEST(Paks, EmptyAndMissingPaksHoldNothing) {
    PakFixture paks;
    // An empty list writes a pak with a count of 0, while a list left unset writes no file.
    paks.Pak01 = std::vector<PakFile>{};
    paks.Pak25 = {MakePakFile("EMPTY.BIN", "")}; // "21" is not written at all
    paks.Open();
    EXPECT_EQ(Pak01Dir.Count, 0u);
    EXPECT_TRUE(Pak01Dir.Entries.empty());
    EXPECT_TRUE(Pak01Stream.IsOpen()); // an empty pak is a valid pak
    EXPECT_FALSE(Pak21Stream.IsOpen());
    EXPECT_EQ(Pak21Dir.Count, 0u);
    uint32_t offset, size;
    EXPECT_FALSE(SeekMapInPaks("MAP01.MPK", offset, size));
    EXPECT_FALSE(SeekInPaks("ANY.FC3"));
    // Failed look-ups select no stream, so it is still null after opening.
    EXPECT_EQ(PakStream, nullptr);
    // An entry of no bytes is found and reads nothing.
    ASSERT_TRUE(SeekInPaks("EMPTY.BIN"));
    EXPECT_EQ(PakEntrySize, 0u);
    EXPECT_TRUE(ReadFromPakStream(16).empty());
}

TEST(Paks, DirectoryKeyFallsByOneFromTheStartValueAndWraps) {
    // Zero bytes come out as the bare key, so byte i must be the start value less i, modulo 256.
    // With 600 bytes the key wraps at least twice, and byte 256 equals byte 0 again.
    std::vector<uint8_t> zeros(600, 0), plain(600);
    DescramblePakDirectory(zeros.data(), plain.data(), zeros.size());
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(plain[i], static_cast<uint8_t>(PakKeyStart - i)) << i;

    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> work = data;
    // Source and destination are the same buffer, which both directions must allow. The inequality
    // below rules out a pair of functions that change nothing.
    ScramblePakDirectory(work.data(), work.data(), work.size()); // in place
    EXPECT_NE(work, data);
    DescramblePakDirectory(work.data(), work.data(), work.size());
    EXPECT_EQ(work, data);
}

namespace {
// The length is kept apart from the name so that the two can disagree, as in a length of 36 for
// "A.FC3".
struct RawEntry {
    uint8_t nameLength;
    std::string name;
    uint32_t size;
    uint32_t offset;
};

// A pak image written by hand, so that its directory can say anything.
std::vector<uint8_t> RawPak(uint32_t count, const std::vector<RawEntry> &entries, size_t dataBytes) {
    BinWriter dir;
    for (const RawEntry &e : entries) {
        dir.U8(e.nameLength);
        std::string chars = e.name;
        // Cut or padded to exactly 35 bytes, which keeps each record at 44 bytes whatever the
        // name.
        chars.resize(35, '\0');
        dir.Bytes(chars.data(), 35);
        dir.U32(e.size);
        dir.U32(e.offset);
    }
    std::vector<uint8_t> raw = dir.Take();
    // Only the directory is scrambled, as one run from its first byte; the count before it and the
    // data after it stay plain.
    ScramblePakDirectory(raw.data(), raw.data(), raw.size());
    BinWriter w;
    // Written as given, not taken from the entries, so a count can promise more records than
    // follow.
    w.U32(count);
    w.Bytes(raw.data(), raw.size());
    w.Zeros(dataBytes);
    return w.Take();
}
} // namespace

TEST(Paks, DamagedPaksAreSkippedAndTheOthersStillServe) {
    struct Case {
        const char *what;
        std::vector<uint8_t> image;
    };
    const uint32_t end1 = 4 + 44 + 10; // file size of a one-entry pak with 10 data bytes
    // The one-entry images are 58 bytes long. Size 11 at offset 48 ends at 59, one byte too far.
    // Offset 0xFFFFFFF0 plus size 0x20 is 0x10 in 32 bits, which would look as if it lay inside
    // the file. A count of 3 needs 4 + 132 bytes.
    const Case cases[] = {
        {"empty file", {}},
        {"shorter than its count", {1, 0}},
        {"huge count", RawPak(0xFFFFFFFF, {{5, "A.FC3", 1, 48}}, 10)},
        {"count beyond the directory", RawPak(3, {{5, "A.FC3", 1, 48}}, 10)},
        {"name length 36", RawPak(1, {{36, "A.FC3", 1, 48}}, 10)},
        {"name length 255", RawPak(1, {{255, "A.FC3", 1, 48}}, 10)},
        {"entry past the end", RawPak(1, {{5, "A.FC3", 11, 48}}, 10)},
        {"offset past the end", RawPak(1, {{5, "A.FC3", 0, end1 + 1}}, 10)},
        {"offset and size wrap 32 bits", RawPak(1, {{5, "A.FC3", 0x20, 0xFFFFFFF0}}, 10)},
        {"second entry damaged", RawPak(2, {{5, "A.FC3", 1, 92}, {5, "B.FC3", 0x7FFFFFFF, 92}}, 10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PakFixture paks;
        paks.Pak01 = {MakePakFile("GOOD.FC3", "good01")};
        paks.Pak25 = {MakePakFile("GOOD25.FC3", "good25")};
        // The damaged image goes straight to disk as "21"; the fixture's Pak21 list stays unset so
        // that Open does not write its own.
        std::string path = paks.Dir().File("21");
        ASSERT_TRUE(WriteFileAtomic(path, c.image.data(), c.image.size()));
        ClearErrorTrail();
        // The capture spans both openings, so the single newline counted below proves that the
        // second one stayed silent.
        testing::internal::CaptureStderr();
        paks.Open();
        CloseDataPaks();
        paks.Open(); // opened again: said once
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("Data pak " + path + " not used: "), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(ErrorReported());
        EXPECT_FALSE(Pak21Stream.IsOpen());
        EXPECT_EQ(Pak21Dir.Count, 0u);
        // One bad entry discards the whole directory: in the last case the sound A.FC3 before it
        // must not be found either.
        EXPECT_TRUE(Pak21Dir.Entries.empty());
        uint32_t offset, size;
        EXPECT_FALSE(SeekMapInPaks("A.FC3", offset, size));
        ASSERT_TRUE(SeekInPaks("GOOD.FC3"));
        EXPECT_EQ(ReadTextFromPakStream(6), "good01");
        ASSERT_TRUE(SeekInPaks("GOOD25.FC3"));
        EXPECT_EQ(ReadTextFromPakStream(6), "good25");
        CloseDataPaks();
    }
}

TEST(Paks, MissingPaksAreSaidOnTheTerminalWithTheirPath) {
    PakFixture paks;
    paks.Pak25 = {MakePakFile("A.FC3", "a")};
    testing::internal::CaptureStderr();
    paks.Open();
    const std::string said = testing::internal::GetCapturedStderr();
    // Neither pak was given a list, so both files are absent and each needs its own line; "25"
    // opened and must not be mentioned.
    for (const char *name : {"01", "21"})
        EXPECT_NE(said.find("Data pak " + paks.Dir().File(name) + " not used: No such file or directory\n"),
                  std::string::npos)
            << said;
    EXPECT_EQ(said.find(paks.Dir().File("25")), std::string::npos) << said;
}

// A named pipe in a pak's place is not waited for, and what stands there instead of a file is said in the
// player's words; the other paks still serve.
TEST(Paks, WhatIsNoFileIsRefusedAtOnceAndSaidPlainly) {
    PakFixture paks;
    paks.Pak21 = {MakePakFile("A.FC3", "a")};
    // A plain blocking open of a pipe for reading waits for a writer. None ever comes here, so
    // such an open would hang the test.
    ASSERT_EQ(mkfifo(paks.Dir().File("01").c_str(), 0600), 0);
    ASSERT_TRUE(MakeDir(paks.Dir().File("25")));
    testing::internal::CaptureStderr();
    paks.Open();
    const std::string said = testing::internal::GetCapturedStderr();
    // Comparing the whole text also fixes the order, "01" before "25", and shows that nothing is
    // said about "21".
    EXPECT_EQ(said, "Data pak " + paks.Dir().File("01") + " not used: it is a named pipe, not a file\n" +
                        "Data pak " + paks.Dir().File("25") + " not used: it is a folder, not a file\n");
    EXPECT_FALSE(Pak01Stream.IsOpen());
    EXPECT_FALSE(Pak25Stream.IsOpen());
    ASSERT_TRUE(SeekInPaks("A.FC3"));
    EXPECT_EQ(ReadTextFromPakStream(1), "a");
}

TEST(Paks, EntriesThatEndExactlyAtTheEndOfFileAreAccepted) {
    PakFixture paks;
    // The data ends at 48 + 10 = 58, exactly the file size. The name fills all 35 bytes with no
    // zero after it, so its end can only come from the length byte.
    std::vector<uint8_t> image = RawPak(1, {{35, std::string(35, 'N'), 10, 48}}, 10);
    ASSERT_TRUE(WriteFileAtomic(paks.Dir().File("01"), image.data(), image.size()));
    ClearErrorTrail();
    paks.Open();
    ASSERT_EQ(Pak01Dir.Count, 1u);
    EXPECT_EQ(Pak01Dir.Entries[0].Name, std::string(35, 'N'));
    EXPECT_TRUE(SeekInPaks(std::string(35, 'n')));
    EXPECT_EQ(PakEntrySize, 10u);
}

TEST(Paks, ReopeningReplacesTheDirectories) {
    PakFixture paks;
    paks.Pak01 = {MakePakFile("A.FC3", "a")};
    paks.Open();
    ASSERT_EQ(Pak01Dir.Count, 1u);
    // Closing must clear the directories and PakStream as well, so that a look-up made before the
    // next opening fails instead of using old entries.
    CloseDataPaks();
    EXPECT_EQ(Pak01Dir.Count, 0u);
    EXPECT_EQ(PakStream, nullptr);
    EXPECT_FALSE(SeekInPaks("A.FC3"));
    // Opens the files already on disk without going through the fixture. The count must be 1
    // again, not added to an earlier one.
    OpenDataPaks();
    EXPECT_EQ(Pak01Dir.Count, 1u);
    EXPECT_TRUE(SeekInPaks("A.FC3"));
}
