// Sound archives: the whole-archive loader and the single-entry stream, with damaged archives.
#include "tests/support/sound_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/sound_writers.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Entry field offsets: header size 4, sample bytes 12, format 16, group 20, name 24, size 48, length 52,
// offset 56.
void PutU32(std::vector<uint8_t> &d, size_t at, uint32_t v) {
    // Writes the lowest byte first, at any offset; the four bytes must already exist in the
    // vector.
    for (int i = 0; i < 4; ++i)
        d[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Copies the bytes because the offset need not be aligned for a 32-bit read. They are taken in the
// machine's own order, which matches PutU32 on a little-endian machine.
uint32_t U32At(const std::vector<uint8_t> &d, size_t at) {
    uint32_t v;
    std::memcpy(&v, d.data() + at, 4);
    return v;
}
// The directory follows the 8 bytes of signature and count, with 64 bytes for each entry: entry 2
// starts at 8 + 128 = 136.
size_t Entry(int i) {
    return 8 + 64 * static_cast<size_t>(i);
}

// The tests change and check these by index, so the order matters: 0 is a WAV effect, 1 an Ogg
// effect and 2 an Ogg in group 1 that is played as a stream. Its body is also the last in the
// archive.
std::vector<SoundPakEntry> ThreeSounds() {
    return {
        {"Gate Loop", ToneWav(200, 2205), SoundPakWav, 0, 10},
        {"Bat", ToneOgg(900, 4410, 1, 22050), SoundPakOgg, 0, 20},
        {"Logos", ToneOgg(300, 44100), SoundPakOgg, 1, 100},
    };
}

// A failed build is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value.
std::vector<uint8_t> Archive(const std::vector<SoundPakEntry> &entries) {
    std::vector<uint8_t> pak;
    EXPECT_TRUE(BuildSoundPak(entries, pak));
    return pak;
}

TEST(SoundArchives, AWholeArchiveReplacesEverySound) {
    TempDir dir;
    const std::vector<uint8_t> pak = Archive(ThreeSounds());
    ASSERT_TRUE(WriteFileAtomic(dir.File("03"), pak.data(), pak.size()));
    FakeEngine f;
    // This sound has to be gone after the load: the archive's sounds are then numbered from 0
    // again and the list holds three, not four.
    f.Add(ToneWav(100, 10), "earlier");
    f.Engine->LoadSoundPak(dir.File("03"));
    EXPECT_EQ(f.Engine->LastError, 0);
    EXPECT_EQ(std::string(f.Engine->SoundList.Signature, 4), "pak ");
    ASSERT_EQ(f.Engine->SoundList.Count, 3);
    const char *names[] = {"Gate Loop", "Bat", "Logos"};
    const int32_t lengths[] = {10, 20, 100};
    for (int32_t i = 0; i < 3; ++i) {
        const TSound &s = f.Engine->SoundList.Items[static_cast<size_t>(i)];
        EXPECT_EQ(s.Id, i);
        EXPECT_EQ(s.Name, names[i]);
        EXPECT_EQ(s.Length, lengths[i]) << "taken as stored";
        EXPECT_EQ(s.Buffer, 0) << "prepared by the owner";
    }
    EXPECT_EQ(f.Engine->NextId, 3);
    EXPECT_TRUE(f.Engine->PrepareSoundById(0, 0, 0));
    EXPECT_TRUE(f.Engine->PrepareSoundById(1, 0, 0)); // an Ogg effect, decoded whole
    // The buffer of 441000 bytes in 10 parts gives the 44100 bytes a part checked below.
    EXPECT_TRUE(f.Engine->PrepareSoundById(2, 441000, 10));
    // The Ogg effect is mono: 4410 samples of two bytes.
    EXPECT_EQ(f.VoiceOf(1).Samples.size(), 4410u * 2);
    EXPECT_EQ(f.VoiceOf(2).PartBytes, 44100u);
}

TEST(SoundArchives, DamagedArchivesKeepOnlyTheSoundsBeforeTheDamage) {
    const std::vector<uint8_t> good = Archive(ThreeSounds());
    std::vector<uint8_t> countZero = good, shortThird = good, badSignature = good, hugeCount = good;
    PutU32(countZero, 4, 0);
    // The cut reaches only the last body, so the two sounds before it are still whole.
    shortThird.resize(shortThird.size() - 10);
    badSignature[3] = '!';
    PutU32(hugeCount, 4, 0x7FFFFFFF);
    std::vector<uint8_t> header60 = good, wrapSamples = good, oggTooBig = good, badWav = good;
    PutU32(header60, Entry(0) + 4, 60);
    // In 32 bits 44 + 0xFFFFFFF0 is 28, a size that would seem to fit the file; the sum has to be
    // checked without wrapping.
    PutU32(wrapSamples, Entry(0) + 12, 0xFFFFFFF0u); // 44 + this wraps in 32 bits
    PutU32(oggTooBig, Entry(1) + 48, 0xFFFFFFFFu);   // + 4096 would wrap
    // The body is found through its entry's offset field. Only its first four bytes change, so the
    // directory stays right and the body alone is wrong.
    std::memcpy(badWav.data() + U32At(badWav, Entry(0) + 56), "RIFX", 4);
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        // The count is the number of sounds kept from the archive. Even where it is 0 the earlier
        // sound is gone, unlike after a missing archive.
        int32_t count, error;
    } table[] = {
        {"count 0", countZero, 0, SoundErrArchive},
        {"third body cut short", shortThird, 2, SoundErrArchive},
        {"not a sound archive", badSignature, 0, SoundErrArchive},
        {"a count larger than the file", hugeCount, 0, SoundErrArchive},
        {"only eight bytes", std::vector<uint8_t>(good.begin(), good.begin() + 8), 0, SoundErrArchive},
        {"four bytes", std::vector<uint8_t>(good.begin(), good.begin() + 4), 0, SoundErrArchive},
        {"WAV header size not 44", header60, 0, SoundErrArchive},
        {"WAV sizes that wrap", wrapSamples, 0, SoundErrArchive},
        {"Ogg size beyond the file", oggTooBig, 1, SoundErrArchive},
        {"WAV body not a WAV image", badWav, 0, SoundErrArchive},
    };
    // A new folder and engine for each case, so no error number or sound is carried over from the
    // one before.
    for (const auto &c : table) {
        TempDir dir;
        ASSERT_TRUE(WriteFileAtomic(dir.File("03"), c.bytes.data(), c.bytes.size()));
        FakeEngine f;
        f.Add(ToneWav(100, 10), "earlier");
        f.Engine->LoadSoundPak(dir.File("03"));
        EXPECT_EQ(f.Engine->LastError, c.error) << c.what;
        EXPECT_EQ(f.Engine->SoundList.Count, c.count) << c.what;
        for (int32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(f.Engine->SoundList.Items[static_cast<size_t>(i)].Id, i) << c.what;
    }
    // A missing archive leaves every earlier sound.
    FakeEngine f;
    f.Add(ToneWav(100, 10), "earlier");
    f.Engine->LoadSoundPak("/nonexistent/03");
    EXPECT_EQ(f.Engine->LastError, SoundErrFileNotFound);
    EXPECT_EQ(f.Engine->SoundList.Count, 1);
}

TEST(SoundArchives, EachBodyIsReadAtItsOwnOffset) {
    // An entry of an unknown format in the middle, and a gap before the last body: the bodies after them
    // are still found, and the unknown entry never becomes a sound that plays.
    std::vector<SoundPakEntry> entries = ThreeSounds();
    entries[1].Format = 7;
    std::vector<uint8_t> pak = Archive(entries);
    // Sixteen bytes go in right before the third body and its offset moves on by as many. The
    // directory and the first two bodies lie before that point, so their places stay as they were.
    const uint32_t third = U32At(pak, Entry(2) + 56);
    pak.insert(pak.begin() + third, 16, 0xEE);
    PutU32(pak, Entry(2) + 56, third + 16);
    // A name length beyond the field is cut to the field.
    pak[Entry(0) + 24] = 255;
    TempDir dir;
    ASSERT_TRUE(WriteFileAtomic(dir.File("03"), pak.data(), pak.size()));
    FakeEngine f;
    f.Engine->LoadSoundPak(dir.File("03"));
    EXPECT_EQ(f.Engine->LastError, 0);
    // The entry of unknown format still takes its place in the list, so the sound after it keeps
    // the number 2; it only fails to be prepared.
    ASSERT_EQ(f.Engine->SoundList.Count, 3);
    // The name field has 24 bytes: the length and at most 23 characters.
    EXPECT_EQ(f.Engine->SoundList.Items[0].Name.size(), 23u);
    EXPECT_TRUE(f.Engine->PrepareSoundById(0, 0, 0));
    EXPECT_FALSE(f.Engine->PrepareSoundById(1, 0, 0));
    EXPECT_TRUE(f.Engine->PrepareSoundById(2, 441000, 10));
    TSoundParams r;
    r.Frequency = r.Volume = 100;
    EXPECT_EQ(f.Engine->PlaySoundExById(2, r), 2);
}

TEST(SoundArchives, OneEntryOpensAsAStreamReadWhilePlaying) {
    TempDir dir;
    const std::vector<uint8_t> pak = Archive(ThreeSounds());
    ASSERT_TRUE(WriteFileAtomic(dir.File("02"), pak.data(), pak.size()));
    const uint32_t size = U32At(pak, Entry(2) + 48);
    TSoundParams r;
    r.Frequency = r.Volume = 100;
    const struct {
        int32_t index;
        uint32_t initial;
        int32_t result, error;
        // The least number of bytes that must be loaded once the stream has started.
        uint32_t loaded;
    } table[] = {
        {2, 6000, 0, 0, 6000},  {2, 500000, 0, 0, size},              // more than the body: all of it at once
        {3, 500000, -1, 0, 0},                                        // index = count: no error number
        {-1, 500000, -1, 0, 0}, {0, 500000, -1, SoundErrNotSound, 0}, // a WAV entry has no Ogg body
    };
    for (const auto &c : table) {
        // With an empty engine the stream gets number 0 although it is entry 2: its number comes
        // from the engine's list, not from the archive.
        FakeEngine f;
        const int32_t id =
            f.Engine->LoadSoundFromPak(dir.File("02"), c.index, r, 1, c.initial, 500, 176400, 4, 1);
        EXPECT_EQ(id, c.result) << c.index;
        EXPECT_EQ(f.Engine->LastError, c.error) << c.index;
        // A refused entry must leave nothing in the list, and there is no sound for the checks
        // below to look at.
        if (id < 0) {
            EXPECT_EQ(f.Engine->SoundList.Count, 0) << c.index;
            continue;
        }
        const TSound &s = *f.Engine->FindSound(id);
        EXPECT_EQ(s.Name, "Logos");
        EXPECT_EQ(s.Length, 100);
        // The first part may have needed more than the first read.
        EXPECT_GE(s.Source.LoadedBytes, c.loaded);
        // What has been read and what is still to come always make up the entry's body, not the
        // whole archive.
        EXPECT_EQ(s.Source.LoadedBytes + s.Source.BytesLeft, size);
        // The offset is where the body starts in the archive, however much of it has been read.
        EXPECT_EQ(s.Source.FileOffset, U32At(pak, Entry(2) + 56));
        EXPECT_TRUE(f.VoiceOf(id).Playing);
    }
    FakeEngine f;
    EXPECT_EQ(f.Engine->LoadSoundFromPak(dir.File("missing"), 0, r, 1, 1, 1, 176400, 4, 1), -1);
    EXPECT_EQ(f.Engine->LastError, SoundErrFileNotFound);
    // A body beyond the end of the file.
    std::vector<uint8_t> damaged = pak;
    // The third body ends the file, so one byte more already reaches past it. The stream is
    // refused at once, although its first read would still have fitted.
    PutU32(damaged, Entry(2) + 48, size + 1);
    ASSERT_TRUE(WriteFileAtomic(dir.File("02"), damaged.data(), damaged.size()));
    EXPECT_EQ(f.Engine->LoadSoundFromPak(dir.File("02"), 2, r, 1, 1000, 40000, 176400, 4, 1), -1);
    EXPECT_EQ(f.Engine->LastError, SoundErrArchive);
    EXPECT_EQ(f.Engine->SoundList.Count, 0);
}

} // namespace
