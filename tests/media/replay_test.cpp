// The replay writer: the file's name, its header laid out as the table below fixes it, the tick entries,
// and the file closed (and so complete) at shut-down.
#include "core/game_state.h"
#include "core/player_record_io.h"
#include "core/players.h"
#include "core/startup.h"
#include "data/binio.h"
#include "media/replay.h"
#include "net/network.h"
#include "platform/files.h"
#include "tests/support/game_state_test.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the raw bytes; the stream buffer iterators skip no whitespace. A file that cannot be
// opened gives an empty vector, so a missing replay shows up as a wrong size in the checks.
std::vector<uint8_t> ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The header's fields in order: name, offset, size in bytes.
struct TField {
    const char *Name;
    size_t Offset, Size;
};
// Each field starts where the one before it ends: the seven record slots begin at 8 and take 7 *
// 2128 bytes, so the local players start at 14904. The header test takes the map name by its
// index, 5, so a field put in before it needs that index changed too.
const TField HeaderLayout[] = {
    {"player count", 0, 2},       {"reserved", 2, 6},           {"player records", 8, 7 * 2128},
    {"local player 1", 14904, 2}, {"local player 2", 14906, 2}, {"map name", 14908, 256},
    {"reserved", 15164, 4},
};

// A replay read back: the header's fields and the tick entries.
struct TReplay {
    // The count as stored in the header. Players gets only the slots below it, so with a count of
    // 2 the other five slots are read and dropped.
    uint16_t Count = 0;
    std::vector<TPlayerRec> Players;
    int16_t Local1 = 0, Local2 = 0;
    std::string MapName;
    struct TEntry {
        uint8_t Steps;
        std::vector<uint8_t> Frame;
    };
    std::vector<TEntry> Entries;
};

// Reads the fields strictly in file order, without seeking, so every step must use up exactly its
// field's bytes or all later ones are misread. False means that some read went past the data.
bool ReadReplay(const std::vector<uint8_t> &bytes, TReplay &replay) {
    BinReader r(bytes);
    replay.Count = r.U16();
    r.Skip(6);
    // All seven slots are read whatever the count is, because the local player numbers lie after
    // the last slot, used or not.
    for (int i = 0; i < 7; ++i) {
        TPlayerRec p;
        if (!ReadPlayerRecord(r, p))
            return false;
        if (i < replay.Count)
            replay.Players.push_back(std::move(p));
    }
    replay.Local1 = r.I16();
    replay.Local2 = r.I16();
    // A length byte and room for 255 characters make up the 256 bytes of the field.
    replay.MapName = r.ShortString(255);
    r.Skip(4);
    // The entries have no count of their own: they run to the end of the file. A failed read ends
    // the loop as well, and the result then tells of it.
    while (r.Ok() && !r.AtEnd()) {
        const uint16_t size = r.U16();
        const uint8_t steps = r.U8();
        const uint8_t *frame = r.Take(size);
        if (frame != nullptr)
            replay.Entries.push_back({steps, std::vector<uint8_t>(frame, frame + size)});
    }
    return r.Ok();
}

class ReplayTest : public GameStateTest {
protected:
    // Every test gets its own empty data folder, which the expected file names are built on. With
    // no players set, a test that needs only the file can start a recording without filling in any
    // records.
    void SetUp() override {
        DataPath = dir.Path();
        UserDataPath.clear();
        PlayerCount = 0;
    }
    // A test that stops at a failed assertion may leave its recording open; closing it here keeps
    // it out of the next test. The folder is a member, so it still exists at this point.
    void TearDown() override { CloseRecording(); }
    TempDir dir;
};

TEST_F(ReplayTest, TheNextFileIsTheFirstFreeNumber) {
    const std::string records = dir.File("Records/");
    std::filesystem::create_directory(records);
    EXPECT_EQ(NextRecordFileName(), DataPath + "Records\\000.Record");
    // The numbers 003 and 004 are left free below 005: the first gap is to be taken, not the
    // number after the highest.
    for (const char *name : {"000.Record", "001.Record", "002.Record", "005.Record"})
        WriteTextFile(records + name, "x");
    EXPECT_EQ(NextRecordFileName(), DataPath + "Records\\003.Record");
    std::filesystem::remove(records + "000.Record");
    EXPECT_EQ(NextRecordFileName(), DataPath + "Records\\000.Record");
    // A name anything holds is taken: a link that leads nowhere, a named pipe.
    std::filesystem::create_symlink(dir.File("nowhere"), records + "000.Record");
    // Now 000 is held by the link, 001 and 002 by files and 003 by the pipe, which leaves 004. A
    // check that follows links would take 000 for free.
    ASSERT_EQ(mkfifo((records + "003.Record").c_str(), 0600), 0);
    EXPECT_EQ(NextRecordFileName(), DataPath + "Records\\004.Record");
    std::filesystem::remove(records + "000.Record");
    std::filesystem::remove(records + "003.Record");
    EXPECT_EQ(NextRecordFileName(), DataPath + "Records\\000.Record");
    // Fills 000 to 999. The three digits are a minimum width, so the next name simply grows to
    // four.
    for (int n = 0; n < 1000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.Record", n);
        WriteTextFile(records + name, "x");
    }
    EXPECT_EQ(NextRecordFileName(), DataPath + "Records\\1000.Record");
}

// A replay that cannot be written says why: when its file cannot be made (a file has its folder's name),
// and when it cannot be put in place at the end, named as the file it would have taken.
TEST_F(ReplayTest, AReplayThatCannotBeWrittenSaysWhy) {
    WriteTextFile(dir.File("Records"), "a file in the folder's place");
    std::string said;
    try {
        StartRecording("Map");
    } catch (const std::exception &e) {
        said = e.what();
    }
    // The folder's name belongs to a plain file, so the system refuses any path below it with
    // ENOTDIR.
    EXPECT_EQ(said, "Cannot create the replay file " + dir.File("Records/000.Record") + " (" +
                        std::strerror(ENOTDIR) + ")");
    std::filesystem::remove(dir.File("Records"));
    StartRecording("Map");
    // Only the final rename fails, with EIO; the 0 returned for the other steps lets them go on as
    // usual. The recording therefore starts well and fails only when it is closed.
    SetWriteStepSeam(
        [](TWriteStep step, const char *) { return step == TWriteStep::RenameNoReplace ? EIO : 0; });
    testing::internal::CaptureStderr();
    CloseRecording();
    // The seam is global, so it is taken away before the checks and cannot fail the writes of
    // later tests.
    SetWriteStepSeam(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "The replay " + dir.File("Records/000.Record") +
                                                          " could not be written (" + std::strerror(EIO) +
                                                          ")\n");
    // The failed close leaves no unfinished file behind in the folder.
    EXPECT_EQ(ListFiles(dir.File("Records")), std::vector<std::string>{});
}

TEST_F(ReplayTest, TheHeaderHoldsThePlayersTheLocalPlayersAndTheMapNameWhereTheLayoutSays) {
    size_t end = 0;
    for (const TField &f : HeaderLayout) {
        EXPECT_EQ(f.Offset, end) << f.Name;
        end = f.Offset + f.Size;
    }
    EXPECT_EQ(end, RecordHeaderSize);
    EXPECT_EQ(RecordMapNameOffset, HeaderLayout[5].Offset);

    PlayerCount = 3;
    for (int i = 0; i < 3; ++i) {
        PlayerRecords[i] = TPlayerRec{};
        PlayerRecords[i].Name = "Player" + std::to_string(i);
        PlayerRecords[i].HeroClass = static_cast<uint8_t>(i + 2);
        PlayerRecords[i].X = 1000 + i;
    }
    // A filled record just past the count of 3: its bytes must not get into the header.
    PlayerRecords[3].Name = "Not in the game";
    LocalPlayer1 = 2;
    LocalPlayer2 = -1;
    StartRecording("C:\\Games\\data\\Maps\\map04_05.mpk");
    EXPECT_EQ(RecordingActive, 1);
    EXPECT_EQ(RecordFileName, DataPath + "Records\\000.Record");
    ASSERT_EQ(RecordHeader.size(), RecordHeaderSize);
    const std::vector<uint8_t> &h = RecordHeader;
    EXPECT_EQ(h[0] | h[1] << 8, 3);
    for (size_t i = 2; i < 8; ++i)
        EXPECT_EQ(h[i], 0) << i;
    // The expected bytes come from the same record writer, so this checks where the records lie
    // and in what order, not the format inside a record.
    BinWriter expected;
    for (int i = 0; i < 3; ++i)
        WritePlayerRecord(expected, PlayerRecords[i]);
    EXPECT_TRUE(std::equal(expected.Buffer().begin(), expected.Buffer().end(), h.begin() + 8));
    // The first unused slot starts at 8 + 3 * 2128 = 6392.
    for (size_t i = 8 + 3 * 2128; i < 14904; ++i)
        ASSERT_EQ(h[i], 0) << "the slots after the count are left empty; byte " << i;
    EXPECT_EQ(h[14904] | h[14905] << 8, 2);
    // The local player -1 is stored as a signed 16-bit number, so both of its bytes are 0xFF.
    EXPECT_EQ(h[14906] | h[14907] << 8, 0xFFFF);
    // Only the last part of the path is kept: "map04_05.mpk" has 12 characters, which fill 14909
    // to 14920 after the length byte.
    EXPECT_EQ(h[14908], 12);
    EXPECT_EQ(std::string(h.begin() + 14909, h.begin() + 14921), "map04_05.mpk");
    for (size_t i = 14921; i < RecordHeaderSize; ++i)
        EXPECT_EQ(h[i], 0) << i;
}

TEST_F(ReplayTest, TickEntriesFollowTheHeaderAndTheFileIsCompleteAfterShutDown) {
    PlayerCount = 2;
    PlayerRecords[0] = TPlayerRec{};
    PlayerRecords[0].Name = "Host";
    PlayerRecords[1] = TPlayerRec{};
    PlayerRecords[1].Name = "Me";
    PlayerRecords[1].HeroClass = 7;
    LocalPlayer1 = 1;
    LocalPlayer2 = -1;
    StartRecording("map01_01.mpk");
    const std::string final = dir.File("Records/000.Record");
    EXPECT_FALSE(std::filesystem::exists(final)) << "the file gets its name once complete";

    const std::vector<uint8_t> frame1 = {160, 1, 2, 3, 191}, frame2 = {160, 191};
    NetFrameData = frame1.data();
    NetFrameSize = static_cast<int32_t>(frame1.size());
    FrameTicks = 3;
    RecordTick();
    NetFrameData = frame2.data();
    NetFrameSize = static_cast<int32_t>(frame2.size());
    // 258 is 0x102, so the entry's single byte for the steps holds 2.
    FrameTicks = 258; // the low byte is kept
    RecordTick();
    // An entry's size has 16 bits, at most 65535. The frame pointer still leads to two bytes only,
    // so the entry must be refused before anything is copied from it.
    NetFrameSize = 70000; // longer than an entry can say: not recorded
    RecordTick();
    NetFrameData = nullptr;

    ShutdownGame();
    const std::vector<uint8_t> bytes = ReadFile(final);
    // Each entry has three bytes before its frame: 3 + 5 for the first, 3 + 2 for the second, and
    // nothing for the refused one.
    ASSERT_EQ(bytes.size(), RecordHeaderSize + 3 + 5 + 3 + 2);
    // The entries' bytes exactly: size (little-endian), steps, the frame as received.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + RecordHeaderSize, bytes.end()),
              (std::vector<uint8_t>{5, 0, 3, 160, 1, 2, 3, 191, 2, 0, 2, 160, 191}));

    TReplay replay;
    ASSERT_TRUE(ReadReplay(bytes, replay));
    EXPECT_EQ(replay.Count, 2);
    ASSERT_EQ(replay.Players.size(), 2u);
    EXPECT_EQ(replay.Players[0].Name, "Host");
    EXPECT_EQ(replay.Players[1].Name, "Me");
    EXPECT_EQ(replay.Players[1].HeroClass, 7);
    EXPECT_EQ(replay.Local1, 1);
    EXPECT_EQ(replay.Local2, -1);
    EXPECT_EQ(replay.MapName, "map01_01.mpk");
    ASSERT_EQ(replay.Entries.size(), 2u);
    EXPECT_EQ(replay.Entries[0].Steps, 3);
    EXPECT_EQ(replay.Entries[0].Frame, frame1);
    EXPECT_EQ(replay.Entries[1].Steps, 2);
    EXPECT_EQ(replay.Entries[1].Frame, frame2);

    // The next recording takes the next number.
    StartRecording("map01_02.mpk");
    CloseRecording();
    EXPECT_TRUE(std::filesystem::exists(dir.File("Records/001.Record")));
    // A recording without ticks is a complete file of just the header.
    EXPECT_EQ(ReadFile(dir.File("Records/001.Record")).size(), RecordHeaderSize);

    // A replay another copy of the game ends under the number this one was to take is kept: this one
    // takes the next number free when it ends, and says so.
    StartRecording("map01_03.mpk");
    EXPECT_EQ(RecordFileName, DataPath + "Records\\002.Record");
    // The number was free when the recording started and is taken only now, before the close gives
    // the file its name.
    WriteTextFile(dir.File("Records/002.Record"), "the other copy's");
    CloseRecording();
    EXPECT_EQ(RecordFileName, DataPath + "Records\\003.Record");
    EXPECT_EQ(ReadTextFile(dir.File("Records/002.Record")), "the other copy's");
    EXPECT_EQ(ReadFile(dir.File("Records/003.Record")).size(), RecordHeaderSize);
}

} // namespace
