/*
 * Tests how hero saves are named, scrambled, written, read back, listed and deleted, working on
 * real files below DataPath. Heroes go in through WriteNewSave, which picks the file itself, and
 * come back through ReadSaveFile for one file, FindSave for a name and class, or LoadSave, which
 * fills SaveGames, SaveGameCount and SaveGameIndex. Contents that WriteNewSave would not produce
 * are put together by Payload and stored by WriteRaw, so the reader's limits and defaults can be
 * tested apart from the writer. A refused or failed write is checked through its return value and
 * the text in SaveWriteFailure.
 */
#include "core/game_state.h"
#include "core/use_targets.h"
#include "data/binio.h"
#include "data/saves.h"
#include "platform/files.h"
#include "tests/support/game_state_test.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// GoogleTest makes a new fixture object for each test, so each one starts with its own data_
// folder and numbering begins again at 00.save.
class Saves : public GameStateTest {
protected:
    // DataPath has to point into the temporary folder before any save function runs, or the checks
    // here would look in a different place from the code. The Saves folder is deliberately not
    // made: the LoadSave test first checks that it is missing.
    void SetUp() override {
        DataPath = data_.Path();
        saves_ = data_.Path() + "Saves/";
    }
    std::string SavePath(const std::string &name) const { return saves_ + name; }
    // Tests compare the whole list, so a leftover temporary file or an unexpected extra save fails
    // them as well as a missing one.
    std::vector<std::string> SaveFiles() const { return ListFiles(data_.Path() + "Saves"); }

    // Points, strength and speed are 3, 4 and 5, so two fields swapped in the file format show up
    // in a round trip. Videos 2 and difficulty 0 differ from the 1 and 1 that a payload without
    // those bytes reads as.
    static tSP_SaveGame Hero(const std::string &name, uint8_t hero) {
        tSP_SaveGame s;
        s.Name = name;
        s.Hero = hero;
        s.Palette = 1;
        s.LevelReached = 7;
        s.Points = 3;
        s.StrengthPoints = 4;
        s.SpeedPoints = 5;
        s.Level = 7; // a loaded hero plays on from the highest level reached
        s.WorldVideos = 2;
        s.Difficulty = 0;
        return s;
    }

    // Writes a save file by hand: `payload` is given unscrambled.
    void WriteRaw(const std::string &name, std::vector<uint8_t> payload, uint8_t marker = SaveMarker) {
        // Scrambling comes before the marker is inserted: the marker stays plain as the first
        // byte, and the key starts at the name's length. The payload is a copy, so the caller's
        // bytes stay unscrambled.
        ScrambleSave(payload.data(), static_cast<uint16_t>(payload.size()));
        payload.insert(payload.begin(), marker);
        MakeDirs(data_.Path() + "Saves");
        // A failing ASSERT leaves only this helper, not the test that called it; the test then
        // goes on and fails at its own read.
        ASSERT_TRUE(WriteFileAtomic(SavePath(name), payload.data(), payload.size()));
    }
    // The payload of a hero: name, guarded bytes, their copy, videos, difficulty.
    static std::vector<uint8_t> Payload(const std::string &name, std::vector<uint8_t> guarded,
                                        std::vector<uint8_t> copy, std::vector<uint8_t> tail) {
        // The guarded bytes are, in order, class, palette, level reached, points, strength, speed
        // and level. The name has a one-byte length in front, so "Old" with two groups of 7 and no
        // tail gives 1 + 3 + 7 + 7 = 18 bytes. Nothing is checked here, which lets tests pass
        // copies that differ or a tail that is too short.
        BinWriter w;
        w.U8(static_cast<uint8_t>(name.size()));
        w.Bytes(name.data(), name.size());
        w.Bytes(guarded.data(), guarded.size());
        w.Bytes(copy.data(), copy.size());
        w.Bytes(tail.data(), tail.size());
        return w.Take();
    }

    TempDir data_;
    std::string saves_;
};

// EXPECT rather than ASSERT, so one run reports every field that differs.
void ExpectSameHero(const tSP_SaveGame &a, const tSP_SaveGame &b) {
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Hero, b.Hero);
    EXPECT_EQ(a.Palette, b.Palette);
    EXPECT_EQ(a.LevelReached, b.LevelReached);
    EXPECT_EQ(a.Points, b.Points);
    EXPECT_EQ(a.StrengthPoints, b.StrengthPoints);
    EXPECT_EQ(a.SpeedPoints, b.SpeedPoints);
    EXPECT_EQ(a.Level, b.Level);
    EXPECT_EQ(a.WorldVideos, b.WorldVideos);
    EXPECT_EQ(a.Difficulty, b.Difficulty);
}
} // namespace

// The padding keeps plain name order the same as number order from 00 to 99.
TEST(SaveNames, TwoDigitsBelowTenThenAsManyAsNeeded) {
    EXPECT_EQ(SaveFileName(0), "00.save");
    EXPECT_EQ(SaveFileName(9), "09.save");
    EXPECT_EQ(SaveFileName(10), "10.save");
    EXPECT_EQ(SaveFileName(123), "123.save");
}

TEST(SaveScrambling, RoundTripsAndKeyRepeatsEvery256Bytes) {
    // 300 bytes is more than one key length, so the round trip also crosses the point where the
    // key starts again.
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 13);
    std::vector<uint8_t> work = data;
    ScrambleSave(work.data(), static_cast<uint16_t>(work.size()));
    // Without this check, a scrambler that did nothing would pass the round trip.
    EXPECT_NE(work, data);
    UnscrambleSave(work.data(), static_cast<uint16_t>(work.size()));
    EXPECT_EQ(work, data);

    // Equal input bytes leave the key as the only thing that can make the output differ. The loop
    // compares 44 pairs, from 0 with 256 up to 43 with 299.
    std::vector<uint8_t> zeros(300, 0);
    ScrambleSave(zeros.data(), 300);
    for (size_t i = 0; i + 256 < zeros.size(); ++i)
        EXPECT_EQ(zeros[i], zeros[i + 256]);
}

TEST_F(Saves, HeroRoundTripsThroughTheFirstFreeFile) {
    tSP_SaveGame hero = Hero("Aldric", 3);
    WriteNewSave(hero);
    ASSERT_EQ(SaveFiles(), std::vector<std::string>{"00.save"});
    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadWholeFile(SavePath("00.save"), file));
    // One marker byte, 6 letters of "Aldric", and 17 others: the name's length, 7 guarded bytes,
    // their 7-byte copy, videos and difficulty. That makes 24.
    ASSERT_EQ(file.size(), 1 + 6 + 17u);
    // Written as a number, not as SaveMarker, so a change to the constant fails here even though
    // writing and reading would still agree with each other.
    EXPECT_EQ(file[0], 223);
    EXPECT_EQ(file, BuildSaveFile(hero));

    tSP_SaveGame back;
    ASSERT_TRUE(ReadSaveFile(SaveFolder() + "00.save", back));
    ExpectSameHero(back, hero);
    EXPECT_TRUE(FindSave("Aldric", 3));
    EXPECT_FALSE(FindSave("Aldric", 4));
    EXPECT_FALSE(FindSave("aldric", 3)); // names are case-sensitive
}

TEST_F(Saves, SameHeroOverwritesItsFileAnotherClassGetsANewOne) {
    tSP_SaveGame hero = Hero("Mira", 2);
    WriteNewSave(hero);
    // Progress is not part of what identifies a hero: name and class still match 00.save, so the
    // second write goes there. Only LevelReached is compared afterwards, because reading derives
    // the level from it and the 11 need not come back.
    hero.LevelReached = 12;
    hero.Level = 11;
    WriteNewSave(hero);
    ASSERT_EQ(SaveFiles(), std::vector<std::string>{"00.save"});
    tSP_SaveGame back;
    ASSERT_TRUE(ReadSaveFile(SavePath("00.save"), back));
    EXPECT_EQ(back.LevelReached, 12);

    tSP_SaveGame other = Hero("Mira", 5);
    WriteNewSave(other);
    EXPECT_EQ(SaveFiles(), (std::vector<std::string>{"00.save", "01.save"}));
    // SaveGames is checked only after this call has read the folder again; its order follows the
    // file numbers, so class 2 from 00.save comes first.
    LoadSave();
    ASSERT_EQ(SaveGameCount, 2);
    EXPECT_EQ(SaveGames[0].Hero, 2);
    EXPECT_EQ(SaveGames[1].Hero, 5);
}

TEST_F(Saves, NewHeroFillsTheFirstGap) {
    tSP_SaveGame a = Hero("A", 1), c = Hero("C", 1);
    WriteNewSave(a);
    WriteNewSave(c);
    // Moving 01 to 02 leaves 00 and 02 taken, so the next new hero must go into 01 and not after
    // the highest number.
    std::rename(SavePath("01.save").c_str(), SavePath("02.save").c_str());
    tSP_SaveGame b = Hero("B", 1);
    WriteNewSave(b);
    EXPECT_EQ(SaveFiles(), (std::vector<std::string>{"00.save", "01.save", "02.save"}));
    tSP_SaveGame back;
    ASSERT_TRUE(ReadSaveFile(SavePath("01.save"), back));
    EXPECT_EQ(back.Name, "B");

    // Seven more heroes take 03 to 09. With 00 to 02 that fills all ten one-digit numbers, so the
    // next save must move on to 10.save.
    for (int n = 3; n < 10; ++n) {
        tSP_SaveGame h = Hero("H" + std::to_string(n), 1);
        WriteNewSave(h);
    }
    tSP_SaveGame tenth = Hero("Tenth", 1);
    WriteNewSave(tenth);
    ASSERT_TRUE(ReadSaveFile(SavePath("10.save"), back));
    EXPECT_EQ(back.Name, "Tenth");
}

// Another copy of the game that saves its own new hero under the number this one has just found free
// keeps its hero: this one takes the next number, and both are listed.
TEST_F(Saves, ANumberTakenWhileTheSaveIsWrittenIsPassedOver) {
    MakeDirs(saves_);
    // Static, so that the hook below can use it without capturing it. It is set to 0 separately
    // because a static keeps its value if the test is repeated in the same process.
    static int calls;
    calls = 0;
    // The hook gets the path about to be taken. Its first call puts "Other" there, so 00.save is
    // no longer free when this hero's file should get that name; the call for 01.save does nothing
    // and the save succeeds.
    SetBeforePutAsNew([](const std::string &path) {
        if (calls++ == 0) {
            const std::vector<uint8_t> file = BuildSaveFile(Hero("Other", 3));
            WriteFileAtomic(path, file.data(), file.size());
        }
    });
    tSP_SaveGame hero = Hero("Mine", 2);
    const bool written = WriteNewSave(hero);
    // Cleared before the first ASSERT, since a failing ASSERT leaves the test at once and the hook
    // would stay set for later tests.
    SetBeforePutAsNew(nullptr);
    ASSERT_TRUE(written) << SaveWriteFailure;
    EXPECT_EQ(SaveFiles(), (std::vector<std::string>{"00.save", "01.save"}));
    tSP_SaveGame back;
    ASSERT_TRUE(ReadSaveFile(SavePath("00.save"), back));
    EXPECT_EQ(back.Name, "Other");
    ASSERT_TRUE(ReadSaveFile(SavePath("01.save"), back));
    EXPECT_EQ(back.Name, "Mine");
}

// A number whose name anything in the folder holds (a named pipe, a link that leads nowhere, a folder, a
// link to a file elsewhere) is passed over by a new hero, and what holds it is left as it was.
TEST_F(Saves, ANumberTakenByAnythingIsPassedOver) {
    MakeDirs(saves_);
    WriteTextFile(data_.Path() + "mine", "the player's");
    ASSERT_EQ(mkfifo(SavePath("00.save").c_str(), 0600), 0);
    // A check that follows links would find nothing behind this one and take 01 for free. Line by
    // line, the later checks use lstat to look at the link itself, and make sure that no file
    // "nowhere" was created through it.
    ASSERT_EQ(symlink((data_.Path() + "nowhere").c_str(), SavePath("01.save").c_str()), 0);
    ASSERT_TRUE(MakeDir(SavePath("02.save")));
    // This link leads to a real file outside the folder; writing through it would replace the text
    // of "mine", which is compared at the end.
    ASSERT_EQ(symlink((data_.Path() + "mine").c_str(), SavePath("03.save").c_str()), 0);
    tSP_SaveGame hero = Hero("New", 2);
    ASSERT_TRUE(WriteNewSave(hero)) << SaveWriteFailure;
    tSP_SaveGame back;
    ASSERT_TRUE(ReadSaveFile(SavePath("04.save"), back));
    EXPECT_EQ(back.Name, "New");
    struct stat st {};
    EXPECT_TRUE(lstat(SavePath("00.save").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(lstat(SavePath("01.save").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    EXPECT_FALSE(NameTaken(data_.Path() + "nowhere"));
    EXPECT_TRUE(DirExists(SavePath("02.save")));
    EXPECT_TRUE(lstat(SavePath("03.save").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadTextFile(data_.Path() + "mine"), "the player's");
}

TEST_F(Saves, WriteClampsTheCallersRecordAndIgnoresAnEmptyName) {
    // The writer makes no file for an empty name, while a stored save with an empty name is read
    // as "Hero".
    tSP_SaveGame nameless = Hero("", 3);
    WriteNewSave(nameless);
    EXPECT_TRUE(SaveFiles().empty());

    // The writer corrects the caller's own record, not just the bytes it stores: class 0 becomes
    // 1, class 200 becomes 7 and palette 9 becomes 2. Later lookups must therefore use the
    // corrected class.
    tSP_SaveGame odd = Hero("Odd", 0);
    odd.Palette = 9;
    WriteNewSave(odd);
    EXPECT_EQ(odd.Hero, 1);
    EXPECT_EQ(odd.Palette, 2);
    tSP_SaveGame high = Hero("High", 200);
    WriteNewSave(high);
    EXPECT_EQ(high.Hero, 7);
    EXPECT_TRUE(FindSave("Odd", 1));
    EXPECT_TRUE(FindSave("High", 7));
}

TEST_F(Saves, OverwriteGoesThroughANewFileRenamedOverTheOld) {
    tSP_SaveGame hero = Hero("Keep", 4);
    WriteNewSave(hero);
    const std::string path = SavePath("00.save");
    std::vector<uint8_t> before;
    ASSERT_TRUE(ReadWholeFile(path, before));
    // A second name for the old file: written in place, it would change too.
    const std::string link = data_.Path() + "old-link";
    // The :: is needed because the local string named link hides the system function. The second
    // name lies outside Saves, so it does not show in SaveFiles. A rename over 00.save gives that
    // name a new file and leaves the old contents reachable here.
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);

    hero.Points = 42;
    WriteNewSave(hero);
    std::vector<uint8_t> oldFile, newFile;
    ASSERT_TRUE(ReadWholeFile(link, oldFile));
    ASSERT_TRUE(ReadWholeFile(path, newFile));
    EXPECT_EQ(oldFile, before);
    EXPECT_EQ(newFile, BuildSaveFile(hero));
    EXPECT_EQ(SaveFiles(), std::vector<std::string>{"00.save"}); // no temporary file left behind
}

// A save that cannot be written is no crash: the write says so, with the hero, the file and why, for the
// player to be told, and the old save is kept.
TEST_F(Saves, AFailedWriteIsToldAndKeepsTheOldSave) {
    tSP_SaveGame hero = Hero("Stuck", 4);
    EXPECT_TRUE(WriteNewSave(hero));
    // A successful write leaves the text empty, so a message found later belongs to the latest
    // write.
    EXPECT_EQ(SaveWriteFailure, "");
    std::vector<uint8_t> before;
    ASSERT_TRUE(ReadWholeFile(SavePath("00.save"), before));
    // Replace the folder by a file of its name: nothing can be written there any more.
    ASSERT_EQ(std::rename((data_.Path() + "Saves").c_str(), (data_.Path() + "Moved").c_str()), 0);
    WriteTextFile(data_.Path() + "Saves", "not a folder");
    hero.Points = 9;
    // Starts as true, so the false expected below can only have come from the call.
    bool written = true;
    EXPECT_NO_THROW(written = WriteNewSave(hero));
    EXPECT_FALSE(written);
    // ENOTDIR is the error because "Saves" in the middle of the path is now an ordinary file. The
    // wording comes from strerror, so the test holds whatever text the system uses for it.
    EXPECT_EQ(SaveWriteFailure, "The hero \"Stuck\" could not be saved to " + SavePath("00.save") + " (" +
                                    std::strerror(ENOTDIR) + ").");
    std::vector<uint8_t> after;
    ASSERT_TRUE(ReadWholeFile(data_.Path() + "Moved/00.save", after));
    EXPECT_EQ(after, before);
    // Once the folder is back, the next save is written and the failure is over.
    std::remove((data_.Path() + "Saves").c_str());
    // The plain file had to be removed first: a folder cannot be renamed over something that is
    // not a folder.
    ASSERT_EQ(std::rename((data_.Path() + "Moved").c_str(), (data_.Path() + "Saves").c_str()), 0);
    EXPECT_TRUE(WriteNewSave(hero));
    EXPECT_EQ(SaveWriteFailure, "");
}

// A save the player made read-only (in a folder the game may write) is theirs to keep: it is still read,
// never replaced, and the write says so.
TEST_F(Saves, AReadOnlySaveIsReadAndNotReplaced) {
    tSP_SaveGame hero = Hero("Kept", 4);
    ASSERT_TRUE(WriteNewSave(hero));
    std::vector<uint8_t> before;
    ASSERT_TRUE(ReadWholeFile(SavePath("00.save"), before));
    // Only the file loses its write permission. Renaming over a file needs permission on the
    // folder alone, so the system would still allow the replacement; the refusal has to come from
    // the save code itself.
    ASSERT_EQ(chmod(SavePath("00.save").c_str(), 0444), 0);
    hero.Points = 9;
    EXPECT_FALSE(WriteNewSave(hero));
    EXPECT_EQ(SaveWriteFailure,
              "The hero \"Kept\" could not be saved to " + SavePath("00.save") + " (it is read-only).");
    std::vector<uint8_t> after;
    ASSERT_TRUE(ReadWholeFile(SavePath("00.save"), after));
    EXPECT_EQ(after, before);
    struct stat st {};
    ASSERT_EQ(stat(SavePath("00.save").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, which must still be exactly
    // those set above.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(SaveFiles(), std::vector<std::string>{"00.save"});
    tSP_SaveGame read;
    ASSERT_TRUE(ReadSaveFile(SavePath("00.save"), read));
    EXPECT_EQ(read.Name, "Kept");
    EXPECT_EQ(read.Points, 3);
    // Another hero is still saved beside it.
    tSP_SaveGame other = Hero("Other", 2);
    EXPECT_TRUE(WriteNewSave(other));
    EXPECT_EQ(SaveWriteFailure, "");
}

TEST_F(Saves, PayloadWithoutTheLastTwoBytesReadsDefaults) {
    // Both copies agree but nothing follows them, so videos and difficulty each read as 1 while
    // the progress, level 4, is kept.
    WriteRaw("00.save", Payload("Old", {2, 1, 4, 0, 0, 0, 4}, {2, 1, 4, 0, 0, 0, 4}, {}));
    tSP_SaveGame s;
    ASSERT_TRUE(ReadSaveFile(SavePath("00.save"), s));
    EXPECT_EQ(s.WorldVideos, 1);
    EXPECT_EQ(s.Difficulty, 1);
    EXPECT_EQ(s.LevelReached, 4);
    // With one byte after the copies, it is taken as the videos, and only the difficulty falls
    // back to 1.
    WriteRaw("01.save", Payload("Older", {2, 1, 4, 0, 0, 0, 4}, {2, 1, 4, 0, 0, 0, 4}, {3}));
    ASSERT_TRUE(ReadSaveFile(SavePath("01.save"), s));
    EXPECT_EQ(s.WorldVideos, 3);
    EXPECT_EQ(s.Difficulty, 1);
}

TEST_F(Saves, AChangedProgressByteCostsAllProgress) {
    // The copies differ in the third byte alone, 10 against 19. Neither value is believed: level
    // and points all become 0, and the stored videos 3 and difficulty 0 give way to 0 and 2. Name,
    // class and palette are kept.
    WriteRaw("00.save", Payload("Cheat", {6, 2, 10, 3, 4, 5, 9}, {6, 2, 19, 3, 4, 5, 9}, {3, 0}));
    tSP_SaveGame s;
    ASSERT_TRUE(ReadSaveFile(SavePath("00.save"), s));
    EXPECT_EQ(s.Name, "Cheat");
    EXPECT_EQ(s.Hero, 6);
    EXPECT_EQ(s.Palette, 2);
    EXPECT_EQ(s.LevelReached, 0);
    EXPECT_EQ(s.Points, 0);
    EXPECT_EQ(s.StrengthPoints, 0);
    EXPECT_EQ(s.SpeedPoints, 0);
    EXPECT_EQ(s.Level, 0);
    EXPECT_EQ(s.WorldVideos, 0);
    EXPECT_EQ(s.Difficulty, 2);
}

TEST_F(Saves, StoredValuesAreClampedOnLoad) {
    struct Case {
        const char *what;
        std::string name;
        std::vector<uint8_t> guarded, tail;
        tSP_SaveGame expect;
    };
    // Points, strength and speed are left at the record's own defaults, which must be 0 to match
    // the zeros stored in each case.
    auto rec = [](std::string n, uint8_t hero, uint8_t pal, uint8_t reached, uint8_t level, uint8_t videos,
                  uint8_t diff) {
        tSP_SaveGame s;
        s.Name = n;
        s.Hero = hero;
        s.Palette = pal;
        s.LevelReached = reached;
        s.Level = level;
        s.WorldVideos = videos;
        s.Difficulty = diff;
        return s;
    };
    // Each limit has its own case: videos 9 become 4, difficulty 3 becomes 1, and level reached
    // 200 becomes 20. The level is taken from the level reached, so a stored 2 beside 8 reads as
    // 8, but it stops at 19 when the level reached is 20.
    const Case cases[] = {
        {"difficulty 3", "D", {1, 0, 5, 0, 0, 0, 5}, {2, 3}, rec("D", 1, 0, 5, 5, 2, 1)},
        {"videos 9", "V", {1, 0, 5, 0, 0, 0, 5}, {9, 0}, rec("V", 1, 0, 5, 5, 4, 0)},
        {"level follows reached", "L", {1, 0, 8, 0, 0, 0, 2}, {1, 0}, rec("L", 1, 0, 8, 8, 1, 0)},
        {"reached 20", "R", {1, 0, 20, 0, 0, 0, 19}, {1, 0}, rec("R", 1, 0, 20, 19, 1, 0)},
        {"reached 200", "Big", {1, 0, 200, 0, 0, 0, 19}, {1, 0}, rec("Big", 1, 0, 20, 19, 1, 0)},
        {"empty name", "", {1, 0, 3, 0, 0, 0, 3}, {1, 0}, rec("Hero", 1, 0, 3, 3, 1, 0)},
        // Clamping a class or palette that both copies store makes the copies differ: progress is lost.
        {"class 0", "C0", {0, 0, 5, 0, 0, 0, 5}, {1, 0}, rec("C0", 1, 0, 0, 0, 0, 2)},
        {"class 9", "C9", {9, 0, 5, 0, 0, 0, 5}, {1, 0}, rec("C9", 7, 0, 0, 0, 0, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The same bytes serve as both copies, so any difference the reader sees comes from its
        // own clamping and not from the file.
        WriteRaw("00.save", Payload(c.name, c.guarded, c.guarded, c.tail));
        tSP_SaveGame s;
        ASSERT_TRUE(ReadSaveFile(SavePath("00.save"), s));
        ExpectSameHero(s, c.expect);
    }
    WriteRaw("00.save", Payload("P", {1, 5, 0, 0, 0, 0, 0}, {1, 5, 0, 0, 0, 0, 0}, {1, 0}));
    tSP_SaveGame s;
    ASSERT_TRUE(ReadSaveFile(SavePath("00.save"), s));
    EXPECT_EQ(s.Palette, 2);
}

// Every point the campaign gives is the most a hero can hold: a hand-made save with more (255 strength,
// speed and points would wrap on the results screen's "Add Point") reads with that many.
TEST_F(Saves, HandMadePointsAreReadAsTheMostAHeroCanHave) {
    // Ties the limit to the points the levels really give: if LevelUpPoints changes for any of
    // levels 0 to 19, MaxHeroPoints has to change with it.
    int campaign = 0;
    for (int level = 0; level < 20; ++level)
        campaign += LevelUpPoints(level);
    EXPECT_EQ(campaign, MaxHeroPoints);
    // Each of the three values is limited separately, with no limit on their sum: 3, 0, 200 reads
    // as 3, 0 and the maximum. The braces accept MaxHeroPoints + 1 only as a compile-time constant
    // that fits in a byte, so the maximum must stay below 255.
    const struct {
        uint8_t stored[3], read[3]; // points, strength, speed
    } cases[] = {{{255, 255, 255}, {MaxHeroPoints, MaxHeroPoints, MaxHeroPoints}},
                 {{MaxHeroPoints + 1, MaxHeroPoints, MaxHeroPoints - 1},
                  {MaxHeroPoints, MaxHeroPoints, MaxHeroPoints - 1}},
                 {{3, 0, 200}, {3, 0, MaxHeroPoints}}};
    for (const auto &c : cases) {
        const std::vector<uint8_t> guarded = {5, 0, 7, c.stored[0], c.stored[1], c.stored[2], 7};
        WriteRaw("00.save", Payload("Hand", guarded, guarded, {1, 1}));
        tSP_SaveGame s;
        ASSERT_TRUE(ReadSaveFile(SavePath("00.save"), s));
        // The int{} makes a failure print the number; a uint8_t would be printed as a character.
        EXPECT_EQ(s.Points, c.read[0]) << int{c.stored[0]};
        EXPECT_EQ(s.StrengthPoints, c.read[1]) << int{c.stored[1]};
        EXPECT_EQ(s.SpeedPoints, c.read[2]) << int{c.stored[2]};
        EXPECT_EQ(s.LevelReached, 7) << "the rest of the progress stays";
    }
}

TEST_F(Saves, ShortOrForeignFilesAreRefusedSkippedAndNeverFound) {
    struct Case {
        const char *what;
        std::vector<uint8_t> file; // as stored
    };
    // Does the same as WriteRaw but returns the bytes, because the table also needs files that
    // were never scrambled.
    auto scrambled = [](std::vector<uint8_t> payload, uint8_t marker) {
        ScrambleSave(payload.data(), static_cast<uint16_t>(payload.size()));
        payload.insert(payload.begin(), marker);
        return payload;
    };
    const std::vector<uint8_t> good = Payload("Ghost", {1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}, {1, 0});
    // Length byte, 5 letters and 13 of the 14 guarded and copied bytes.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 1 + 5 + 13); // second copy one byte short
    std::vector<uint8_t> longName = good;
    longName[0] = 200; // says the name runs past the end of the file
    std::vector<uint8_t> huge = good;
    // The first 22 bytes are still a valid hero, so only the size can get it refused. The longest
    // possible name, 255 letters, gives a payload of 1 + 255 + 14 + 2 = 272 bytes, well under 400.
    huge.resize(400, 0);
    const Case cases[] = {
        {"empty", {}},
        {"marker only", {SaveMarker}},
        {"cut short", scrambled(cut, SaveMarker)},
        {"name past the end", scrambled(longName, SaveMarker)},
        {"wrong marker", scrambled(good, 0x42)},
        {"larger than any save", scrambled(huge, SaveMarker)},
        {"text file", {'h', 'e', 'l', 'l', 'o', '\n'}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MakeDirs(data_.Path() + "Saves");
        ASSERT_TRUE(WriteFileAtomic(SavePath("05.save"), c.file.data(), c.file.size()));
        // Filled in beforehand to show what a failed read touches: name, class, palette and level
        // reached are reset, while the 3 points stay.
        tSP_SaveGame s = Hero("Before", 4);
        EXPECT_FALSE(ReadSaveFile(SavePath("05.save"), s));
        EXPECT_EQ(s.Name, SaveReadFailedName);
        EXPECT_EQ(s.Hero, 1);
        EXPECT_EQ(s.Palette, 0);
        EXPECT_EQ(s.LevelReached, 0);
        EXPECT_EQ(s.Points, 3); // the rest keeps what the record held
        EXPECT_EQ(s.Difficulty, 0);
        EXPECT_FALSE(FindSave("Ghost", 1));
        // A failed read leaves exactly this name and class 1 in the record, so a search that
        // ignored the read's result would report a match here.
        EXPECT_FALSE(FindSave(SaveReadFailedName, 1));
        LoadSave();
        EXPECT_EQ(SaveGameCount, 0);
        EXPECT_TRUE(SaveGames.empty());
    }
    tSP_SaveGame missing;
    EXPECT_FALSE(ReadSaveFile(SavePath("77.save"), missing));
    EXPECT_EQ(missing.Name, SaveReadFailedName);
}

// Damaged saves (cut to nothing or to a byte, a bit flipped, random bytes) are left out of the list and
// kept as they are, and each is told on the terminal, once however often the list is made again.
TEST_F(Saves, DamagedSavesAreKeptAndToldOnce) {
    tSP_SaveGame good = Hero("Kept", 2);
    const std::vector<uint8_t> whole = BuildSaveFile(good);
    std::vector<uint8_t> flipped = whole;
    flipped[1] ^= 0x80; // the name's length: the name now runs past the end of the file
    std::vector<uint8_t> random(40);
    // A fixed seed gives the same bytes in every run. The top byte of each step is used because
    // the low bits of such a generator repeat after very few steps.
    uint32_t seed = 1234;
    for (uint8_t &b : random) {
        seed = seed * 134775813u + 1;
        b = static_cast<uint8_t>(seed >> 24);
    }
    // Makes sure the first byte is not the marker, whatever the generator gave.
    random[0] = 0x17;
    const struct {
        const char *name;
        std::vector<uint8_t> file;
    } cases[] = {{"00.save", {}}, {"01.save", {SaveMarker}}, {"03.save", flipped}, {"04.save", random}};
    MakeDirs(data_.Path() + "Saves");
    for (const auto &c : cases)
        ASSERT_TRUE(WriteFileAtomic(SavePath(c.name), c.file.data(), c.file.size()));
    // The good save sits between the damaged ones, so listing must carry on past a file it
    // refuses.
    ASSERT_TRUE(WriteFileAtomic(SavePath("02.save"), whole.data(), whole.size()));

    testing::internal::CaptureStderr();
    LoadSave();
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_EQ(SaveGameCount, 1);
    EXPECT_EQ(SaveGames[0].Name, "Kept");
    for (const auto &c : cases) {
        const size_t at = told.find(SavePath(c.name));
        EXPECT_NE(at, std::string::npos) << c.name << ": " << told;
        // Searching again from just after the first match finds a second mention, if there is one.
        EXPECT_EQ(told.find(SavePath(c.name), at + 1), std::string::npos) << c.name << " told once";
        std::vector<uint8_t> after;
        ASSERT_TRUE(ReadWholeFile(SavePath(c.name), after));
        EXPECT_EQ(after, c.file) << c.name << " is kept as it was";
    }
    EXPECT_EQ(told.find(SavePath("02.save")), std::string::npos);

    testing::internal::CaptureStderr();
    LoadSave();
    tSP_SaveGame other = Hero("New", 5);
    WriteNewSave(other); // takes the first free number, past the damaged files
    LoadSave();
    // Covers two listings and a write, none of which may mention the damaged files again. The new
    // hero goes to 05 because 00 to 04 are all in use, even though only one of them can be read.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(SaveGameCount, 2);
    EXPECT_TRUE(FileExists(SavePath("05.save")));
}

TEST_F(Saves, LoadSaveListsInFileOrderAndClampsTheScrollPosition) {
    EXPECT_FALSE(DirExists(data_.Path() + "Saves"));
    // A position left over from a longer list: with no saves it must become 0, not -1.
    SaveGameIndex = 5;
    LoadSave();
    EXPECT_TRUE(DirExists(data_.Path() + "Saves")); // created when missing
    EXPECT_EQ(SaveGameCount, 0);
    EXPECT_EQ(SaveGameIndex, 0);

    for (const char *name : {"Ann", "Bo", "Cy"}) {
        tSP_SaveGame h = Hero(name, 2);
        WriteNewSave(h);
    }
    WriteTextFile(SavePath("notes.txt"), "not a save");
    WriteTextFile(SavePath("zz.SAVE"), "too short"); // matches the mask, refused as a save
    // Past the end of three saves, the position moves to the last one, 2; a negative one moves to
    // 0.
    SaveGameIndex = 10;
    LoadSave();
    ASSERT_EQ(SaveGameCount, 3);
    EXPECT_EQ(SaveGames[0].Name, "Ann");
    EXPECT_EQ(SaveGames[2].Name, "Cy");
    EXPECT_EQ(SaveGameIndex, 2);
    SaveGameIndex = -4;
    LoadSave();
    EXPECT_EQ(SaveGameIndex, 0);
}

TEST_F(Saves, DeleteRemovesOnlyThatHeroAndListsAgain) {
    // Same name, different class: deleting by name alone would remove both files.
    tSP_SaveGame a = Hero("Ann", 2), b = Hero("Ann", 3);
    WriteNewSave(a);
    WriteNewSave(b);
    SaveGameIndex = 1;
    DeleteSave(b);
    EXPECT_EQ(SaveFiles(), std::vector<std::string>{"00.save"});
    // There is no LoadSave call in this test, so the new count and the position moved from 1 to 0
    // show that DeleteSave refreshes the list itself.
    ASSERT_EQ(SaveGameCount, 1);
    EXPECT_EQ(SaveGames[0].Hero, 2);
    EXPECT_EQ(SaveGameIndex, 0);

    DeleteSave(Hero("Nobody", 2)); // no match: nothing happens
    EXPECT_EQ(SaveFiles(), std::vector<std::string>{"00.save"});
}
