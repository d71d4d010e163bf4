// MPEG videos written and read through our FFmpeg layer: the writer gives the same bytes on every run,
// the reader gives back every picture in order at its time together with the sound, refuses what is no
// MPEG video, and plays a damaged file as far as it can be read and then ends.
#include "platform/video_stream.h"
#include "platform/video_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/demo_videos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int ClipVideo = 7;
constexpr int ClipSeconds = 2;
constexpr int ClipPictures = ClipSeconds * DemoVideoFramesPerSecond;

// A two-second demo clip, made once for this file's tests.
const std::vector<uint8_t> &Clip() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b;
        std::string error;
        EXPECT_TRUE(EncodeDemoVideo(ClipVideo, ClipSeconds, b, error)) << error;
        return b;
    }();
    return bytes;
}

// The code of the current picture, read at the picture's own size.
TVideoCode CodeOf(const VideoStream &s) {
    std::vector<uint8_t> rgb(static_cast<size_t>(s.Width()) * s.Height() * 3);
    for (size_t i = 0; i < rgb.size() / 3; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = s.Pixels()[i * 4 + c];
    TVideoCode code;
    ReadVideoCode(rgb.data(), s.Width(), 0, 0, s.Width(), s.Height(), code);
    return code;
}

struct TPlayed {
    std::vector<int64_t> Pictures; // the number of each picture shown, in order
    size_t SoundFrames = 0;
    double EndedAt = -1; // -1: not ended within the bound
};

// Plays the stream in steps of a picture's time as the player does; a file that has not ended after
// `maxSteps` steps counts as never ending.
TPlayed PlayToEnd(VideoStream &s, int maxSteps = 5000) {
    TPlayed played;
    std::vector<int16_t> sound;
    for (int step = 0; step <= maxSteps; ++step) {
        const double at = step / 25.0;
        if (s.ShowAt(at))
            played.Pictures.push_back(s.PictureNumber());
        s.DecodeUntil(at + 0.3);
        s.TakeSound(sound);
        if (s.EndedAt(at)) {
            played.EndedAt = at;
            break;
        }
    }
    played.SoundFrames = sound.size() / VideoStream::SoundChannels;
    return played;
}

TEST(VideoFiles, TheWriterWritesTheSameBytesEveryRunAsAProgramStream) {
    std::vector<uint8_t> again;
    std::string error;
    ASSERT_TRUE(EncodeDemoVideo(ClipVideo, ClipSeconds, again, error)) << error;
    ASSERT_GT(Clip().size(), 1000u);
    EXPECT_TRUE(again == Clip());
    // An MPEG program stream starts with a pack header.
    EXPECT_EQ(std::vector<uint8_t>(Clip().begin(), Clip().begin() + 4),
              (std::vector<uint8_t>{0, 0, 1, 0xBA}));

    VideoWriterSettings bad[4];
    bad[0].Width = 321;
    bad[1].FramesPerSecond = 12;
    bad[2].SoundRate = 22050;
    bad[3].Quality = 40;
    for (const VideoWriterSettings &settings : bad) {
        VideoWriter writer;
        EXPECT_FALSE(writer.Open(settings));
        EXPECT_FALSE(writer.Error().empty());
    }
}

TEST(VideoFiles, EveryPictureComesBackInOrderAtItsTimeWithTheSound) {
    VideoStream s;
    ASSERT_TRUE(s.OpenMemory(Clip())) << s.Error();
    EXPECT_EQ(s.Width(), DemoVideoWidth);
    EXPECT_EQ(s.Height(), DemoVideoHeight);
    EXPECT_DOUBLE_EQ(s.FrameSeconds(), 0.04);
    EXPECT_TRUE(s.HasSound());
    EXPECT_EQ(s.Pixels(), nullptr);

    std::vector<int16_t> sound;
    for (int i = 0; i < ClipPictures; ++i) {
        const double at = i * 0.04 + 0.001;
        ASSERT_TRUE(s.ShowAt(at)) << i;
        ASSERT_EQ(s.PictureNumber(), i);
        const TVideoCode code = CodeOf(s);
        EXPECT_EQ(code.Picture, i);
        EXPECT_EQ(code.Video, ClipVideo);
        EXPECT_FALSE(s.ShowAt(at)) << "the same time shows the same picture";
        EXPECT_FALSE(s.EndedAt(at));
        s.DecodeUntil(at + 0.3);
        s.TakeSound(sound);
        // The sound comes in step with the pictures, never behind them.
        EXPECT_GE(static_cast<double>(sound.size()) / 2 / VideoStream::SoundRate, std::min(at + 0.25, 1.9))
            << i;
    }
    // The end comes with the last picture's time or the sound's end (padded to a whole encoder frame).
    EXPECT_FALSE(s.EndedAt(ClipSeconds - 0.01));
    EXPECT_TRUE(s.EndedAt(ClipSeconds + 0.05));
    EXPECT_FALSE(s.Damaged()) << s.Error();
    // Two seconds of stereo sound, give or take the encoder's last frame.
    EXPECT_NEAR(static_cast<double>(sound.size()) / 2 / VideoStream::SoundRate, ClipSeconds, 0.05);
    int16_t loudest = 0;
    for (int16_t v : sound)
        loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(v)));
    EXPECT_GT(loudest, 3000);
}

// The sound comes as far ahead as asked also where the pictures of that time do not fit the queue of
// decoded pictures (large pictures, the sound carried behind them in the file), and every picture still
// shows at its time.
TEST(VideoFiles, TheSoundComesAsFarAheadAsAskedPastLargePictures) {
    constexpr int Pictures = 75;
    std::vector<uint8_t> clip;
    std::string error;
    ASSERT_TRUE(EncodeDemoClip(ClipVideo, Pictures, clip, error, 800, 600)) << error;
    VideoStream s;
    ASSERT_TRUE(s.OpenMemory(clip)) << s.Error();
    std::vector<int16_t> sound;
    for (int i = 0; i < Pictures; ++i) {
        const double at = i * 0.04 + 0.001;
        ASSERT_TRUE(s.ShowAt(at)) << i;
        ASSERT_EQ(CodeOf(s).Picture, i);
        s.DecodeUntil(at + 1.3);
        s.TakeSound(sound);
        EXPECT_GE(static_cast<double>(sound.size()) / 2 / VideoStream::SoundRate, std::min(at + 1.3, 2.95))
            << i;
    }
    EXPECT_TRUE(s.EndedAt(Pictures * 0.04 + 0.05));
    EXPECT_FALSE(s.Damaged()) << s.Error();
}

// A caller that empties its vector after every take hears the same sound as one that keeps adding to it.
TEST(VideoFiles, TheSoundIsTheSameTakenIntoAnEmptyVectorOrAddedToOne) {
    VideoStream kept, emptied;
    ASSERT_TRUE(kept.OpenMemory(Clip()));
    ASSERT_TRUE(emptied.OpenMemory(Clip()));
    std::vector<int16_t> all, each, joined;
    for (int step = 0; step < 100 && !kept.EndedAt(step / 25.0); ++step) {
        for (VideoStream *s : {&kept, &emptied}) {
            s->ShowAt(step / 25.0);
            s->DecodeUntil(step / 25.0 + 0.3);
        }
        kept.TakeSound(all);
        emptied.TakeSound(each);
        joined.insert(joined.end(), each.begin(), each.end());
        each.clear();
    }
    EXPECT_GT(all.size(), static_cast<size_t>(VideoStream::SoundRate));
    EXPECT_TRUE(joined == all);
}

// Every picture of a video, as RGBA bytes, in order.
std::vector<std::vector<uint8_t>> AllPicturesOf(const std::vector<uint8_t> &bytes) {
    std::vector<std::vector<uint8_t>> pictures;
    VideoStream s;
    if (!s.OpenMemory(bytes))
        return pictures;
    for (int step = 0; step < 500 && !s.EndedAt(step / 25.0); ++step)
        if (s.ShowAt(step / 25.0))
            pictures.emplace_back(s.Pixels(), s.Pixels() + static_cast<size_t>(s.Width()) * s.Height() * 4);
    return pictures;
}

// Readers on several threads at once, of two picture sizes, each show what a reader alone shows: the
// picture memory and picture converters kept between readers are never used by two at once.
TEST(VideoFiles, ReadersOnSeveralThreadsShowWhatEachShowsAlone) {
    std::vector<uint8_t> clips[2];
    std::string error;
    ASSERT_TRUE(EncodeDemoClip(ClipVideo, 20, clips[0], error, 64, 48)) << error;
    ASSERT_TRUE(EncodeDemoClip(ClipVideo + 1, 20, clips[1], error, 96, 64)) << error;
    const std::vector<std::vector<uint8_t>> alone[2] = {AllPicturesOf(clips[0]), AllPicturesOf(clips[1])};
    ASSERT_EQ(alone[0].size(), 20u);
    ASSERT_EQ(alone[1].size(), 20u);
    std::vector<std::vector<std::vector<uint8_t>>> shown(6);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < shown.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                shown[t] = AllPicturesOf(clips[t % 2]);
        });
    for (std::thread &t : threads)
        t.join();
    for (size_t t = 0; t < shown.size(); ++t)
        EXPECT_TRUE(shown[t] == alone[t % 2]) << "thread " << t;
}

TEST(VideoFiles, AJumpAheadShowsThePictureOfThatTimeAndTimeNeverGoesBack) {
    VideoStream s;
    ASSERT_TRUE(s.OpenMemory(Clip()));
    ASSERT_TRUE(s.ShowAt(1.5));
    EXPECT_EQ(s.PictureNumber(), 37);
    EXPECT_EQ(CodeOf(s).Picture, 37);
    EXPECT_FALSE(s.ShowAt(1.0));
    EXPECT_EQ(s.PictureNumber(), 37);
    ASSERT_TRUE(s.ShowAt(1.9));
    EXPECT_EQ(s.PictureNumber(), 47);
}

TEST(VideoFiles, AFileReadsLikeTheSameBytesInMemory) {
    TempDir dir;
    std::FILE *f = std::fopen(dir.File("clip.mpg").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(Clip().data(), 1, Clip().size(), f);
    std::fclose(f);
    VideoStream fromFile, fromMemory;
    ASSERT_TRUE(fromFile.OpenFile(dir.File("clip.mpg"))) << fromFile.Error();
    ASSERT_TRUE(fromMemory.OpenMemory(Clip()));
    const TPlayed a = PlayToEnd(fromFile), b = PlayToEnd(fromMemory);
    EXPECT_EQ(a.Pictures, b.Pictures);
    EXPECT_EQ(a.SoundFrames, b.SoundFrames);
    EXPECT_NEAR(a.EndedAt, ClipSeconds, 0.05);
    EXPECT_EQ(a.Pictures.size(), static_cast<size_t>(ClipPictures));

    VideoStream missing;
    EXPECT_FALSE(missing.OpenFile(dir.File("none.mpg")));
    EXPECT_NE(missing.Error().find("cannot be opened"), std::string::npos) << missing.Error();
}

// The video pictures of an MPEG-1 program stream as a bare video stream: the payloads of its video
// packets, in order.
std::vector<uint8_t> BareVideoOf(const std::vector<uint8_t> &ps) {
    std::vector<uint8_t> bare;
    size_t i = 0;
    while (i + 6 <= ps.size() && ps[i] == 0 && ps[i + 1] == 0 && ps[i + 2] == 1) {
        const uint8_t code = ps[i + 3];
        if (code == 0xBA) { // pack header
            i += (ps[i + 4] & 0xC0) == 0x40 ? 14 + (ps[i + 13] & 7) : 12;
            continue;
        }
        if (code == 0xB9) // end of the stream
            break;
        const size_t end = i + 6 + (static_cast<size_t>(ps[i + 4]) << 8 | ps[i + 5]);
        if (end > ps.size())
            break;
        if (code == 0xE0) {
            size_t at = i + 6;
            while (at < end && ps[at] == 0xFF) // stuffing
                ++at;
            if (at < end && (ps[at] & 0xC0) == 0x40) // buffer size
                at += 2;
            at += at < end && (ps[at] & 0xF0) == 0x30 ? 10 : at < end && (ps[at] & 0xF0) == 0x20 ? 5 : 1;
            bare.insert(bare.end(), ps.begin() + static_cast<ptrdiff_t>(std::min(at, end)),
                        ps.begin() + static_cast<ptrdiff_t>(end));
        }
        i = end;
    }
    return bare;
}

// The reader goes straight to the program stream or bare video stream a file starts with, and probes
// a file that starts otherwise: each plays the same pictures.
TEST(VideoFiles, ABareVideoStreamAndAProgramStreamAfterOtherBytesPlayTheSamePictures) {
    std::vector<uint8_t> shifted(16, 0);
    shifted.insert(shifted.end(), Clip().begin(), Clip().end());
    const std::vector<uint8_t> bare = BareVideoOf(Clip());
    ASSERT_GT(bare.size(), 1000u);
    ASSERT_EQ(std::vector<uint8_t>(bare.begin(), bare.begin() + 4), (std::vector<uint8_t>{0, 0, 1, 0xB3}));
    const struct {
        const char *Name;
        const std::vector<uint8_t> &Bytes;
        bool Sound;
    } cases[] = {{"as written", Clip(), true}, {"bare video", bare, false}, {"after zeros", shifted, true}};
    for (const auto &c : cases) {
        VideoStream s;
        ASSERT_TRUE(s.OpenMemory(c.Bytes)) << c.Name << ": " << s.Error();
        EXPECT_EQ(s.Width(), DemoVideoWidth) << c.Name;
        EXPECT_EQ(s.HasSound(), c.Sound) << c.Name;
        const TPlayed p = PlayToEnd(s);
        EXPECT_EQ(p.Pictures.size(), static_cast<size_t>(ClipPictures)) << c.Name;
        for (size_t k = 0; k < p.Pictures.size(); ++k)
            ASSERT_EQ(p.Pictures[k], static_cast<int64_t>(k)) << c.Name;
        EXPECT_NEAR(p.EndedAt, ClipSeconds, 0.05) << c.Name;
        EXPECT_FALSE(s.Damaged()) << c.Name << ": " << s.Error();
    }
}

// The first picture shown of a video, as RGBA bytes; empty when none is shown.
std::vector<uint8_t> FirstPictureOf(const std::vector<uint8_t> &bytes) {
    std::vector<std::vector<uint8_t>> pictures = AllPicturesOf(bytes);
    return pictures.empty() ? std::vector<uint8_t>{} : std::move(pictures.front());
}

// A bare 64 x 48 video of one picture whose only slice breaks off and is followed by a slice for a row
// below the picture: the decoder leaves most of the picture unwritten.
const std::vector<uint8_t> &PictureMostlyUnwritten() {
    static const std::vector<uint8_t> bytes = {
        0x00, 0x00, 0x01, 0xB3, 0x04, 0x00, 0x30, 0x13, 0x09, 0xC4, 0x23, 0x80, 0x00, 0x00, 0x01, 0xB8, 0x00,
        0x08, 0x00, 0x40, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0F, 0xFF, 0xF8, 0x00, 0x00, 0x01, 0x01, 0x13, 0xF9,
        0x43, 0x00, 0x40, 0x00, 0x58, 0x03, 0x10, 0x28, 0x01, 0x89, 0x60, 0x19, 0x06, 0xE2, 0x80, 0x35, 0x21,
        0x81, 0x54, 0x13, 0x40, 0x31, 0x0C, 0x01, 0xD0, 0x0C, 0x41, 0x00, 0xA8, 0x9A, 0x90, 0x07, 0xC0, 0x0F,
        0xF6, 0x00, 0x64, 0x03, 0xB2, 0x8A, 0x01, 0x32, 0x10, 0x00, 0xA0, 0x03, 0x5C, 0x19, 0xF1, 0x60, 0x27,
        0xDF, 0x80, 0x66, 0x08, 0x60, 0xC8, 0x72, 0xDE, 0x5B, 0x6E, 0x6B, 0x45, 0xF8, 0xD0, 0x10, 0x80, 0x2A,
        0x01, 0x80, 0x08, 0x78, 0xD4, 0x86, 0x16, 0x18, 0x97, 0x7E, 0x90, 0xC0, 0x8E, 0x93, 0xCF, 0xDF, 0x74,
        0x7F, 0xFF, 0x7F, 0xD8, 0x68, 0xB8, 0x00, 0x68, 0x00, 0xC8, 0x0A, 0x00, 0x60, 0xE9, 0x28, 0xA4, 0xA5,
        0x2E, 0xE4, 0xB0, 0xDD, 0xBA, 0x50, 0xA6, 0x64, 0x7C, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x01, 0x80, 0x20, 0x32, 0x00, 0x2B, 0x01, 0xD3, 0x01, 0x90, 0x1D, 0x00, 0x11, 0x00, 0x6A,
    };
    return bytes;
}

// What the decoder leaves unwritten in a damaged picture shows the same whatever videos were read
// before: the memory of earlier pictures never shows through.
TEST(VideoFiles, WhatADamagedPictureLacksShowsTheSameWhateverWasReadBefore) {
    std::vector<uint8_t> shown[2];
    const int before[2] = {6, 9};
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> other;
        std::string error;
        ASSERT_TRUE(EncodeDemoClip(before[i], 10, other, error, 64, 48)) << error;
        {
            VideoStream s;
            ASSERT_TRUE(s.OpenMemory(other)) << s.Error();
            PlayToEnd(s);
        }
        shown[i] = FirstPictureOf(PictureMostlyUnwritten());
        ASSERT_EQ(shown[i].size(), 64u * 48 * 4) << i;
    }
    EXPECT_TRUE(shown[0] == shown[1]);
}

// A three-picture 64 x 48 demo clip whose sequence header names another picture size: the decoder makes
// pictures of that size (what the file holds fills part of them). Empty when it cannot be made.
std::vector<uint8_t> SmallClipSized(int width, int height) {
    std::vector<uint8_t> clip;
    std::string error;
    if (!EncodeDemoClip(ClipVideo, 3, clip, error, 64, 48))
        return {};
    const uint8_t sequenceHeader[] = {0, 0, 1, 0xB3};
    const size_t at = static_cast<size_t>(
        std::search(clip.begin(), clip.end(), sequenceHeader, sequenceHeader + 4) - clip.begin());
    if (at + 7 > clip.size())
        return {};
    clip[at + 4] = static_cast<uint8_t>(width >> 4);
    clip[at + 5] = static_cast<uint8_t>((width & 0x0F) << 4 | height >> 8);
    clip[at + 6] = static_cast<uint8_t>(height & 0xFF);
    return clip;
}

// Every pixel of a picture is the same each time the file is read, also at widths whose last pixels of
// a row the converter leaves unwritten.
TEST(VideoFiles, APictureShowsTheSamePixelsEveryTimeItIsRead) {
    for (const auto &[width, height] : {std::pair{1734, 366}, std::pair{900, 100}, std::pair{64, 48}}) {
        const std::vector<uint8_t> bytes = SmallClipSized(width, height);
        const std::vector<uint8_t> first = FirstPictureOf(bytes);
        ASSERT_EQ(first.size(), static_cast<size_t>(width) * height * 4) << width;
        for (int again = 0; again < 3; ++again)
            EXPECT_TRUE(FirstPictureOf(bytes) == first) << width << " x " << height << ", read again";
    }
}

// The pixels the converter leaves unwritten stay black after a video whose pictures have as many pixels
// in another shape: the memory of its shown picture, written all over, is used again.
TEST(VideoFiles, APictureShowsTheSamePixelsAfterAPictureOfAnotherShape) {
    const std::vector<uint8_t> wide = SmallClipSized(1734, 366), tall = SmallClipSized(366, 1734);
    const std::vector<uint8_t> alone = FirstPictureOf(wide);
    ASSERT_EQ(alone.size(), 1734u * 366 * 4);
    ASSERT_EQ(FirstPictureOf(tall).size(), alone.size());
    EXPECT_TRUE(FirstPictureOf(wide) == alone);
}

// FFmpeg's converter writes whole runs of 16 pixels: a picture whose width is no multiple of 16 must
// not have its last row overrun the picture's memory (the heap breaks, and the program with it).
TEST(VideoFiles, PicturesOfEveryWidthPlayWithoutWritingPastTheirMemory) {
    for (int width = 49; width <= 64; ++width) {
        const std::vector<uint8_t> bytes = SmallClipSized(width, 48);
        ASSERT_FALSE(bytes.empty());
        for (int copy = 0; copy < 4; ++copy) {
            VideoStream s;
            ASSERT_TRUE(s.OpenMemory(bytes)) << width << ": " << s.Error();
            ASSERT_EQ(s.Width(), width);
            EXPECT_EQ(PlayToEnd(s).Pictures.size(), 3u) << width;
        }
    }
}

// The picture rate is the one the sequence header names; a code naming none plays at 25 a second.
TEST(VideoFiles, TheSequenceHeaderNamesThePictureRate) {
    const struct {
        uint8_t Code;
        double Seconds;
    } cases[] = {{1, 1001.0 / 24000}, {3, 1.0 / 25}, {5, 1.0 / 30},
                 {8, 1.0 / 60},       {0, 1.0 / 25}, {14, 1.0 / 25}};
    for (const auto &c : cases) {
        std::vector<uint8_t> bare = BareVideoOf(Clip());
        bare[7] = static_cast<uint8_t>((bare[7] & 0xF0) | c.Code);
        VideoStream s;
        ASSERT_TRUE(s.OpenMemory(bare)) << int(c.Code) << ": " << s.Error();
        EXPECT_DOUBLE_EQ(s.FrameSeconds(), c.Seconds) << int(c.Code);
        EXPECT_EQ(s.Width(), DemoVideoWidth);
        EXPECT_EQ(s.Height(), DemoVideoHeight);
    }
}

TEST(VideoFiles, WhatIsNoMpegVideoIsRefused) {
    std::vector<uint8_t> bitmap(200, 0);
    bitmap[0] = 'B';
    bitmap[1] = 'M';
    const std::vector<uint8_t> soundOnly = [] {
        // A program stream cut right after its first pack: no picture in it.
        return std::vector<uint8_t>(Clip().begin(), Clip().begin() + 40);
    }();
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}},
        {"zeros", std::vector<uint8_t>(4096, 0)},
        {"an Ogg page", std::vector<uint8_t>{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a bitmap", bitmap},
        {"a pack header alone", soundOnly},
    };
    for (const auto &[name, bytes] : cases) {
        VideoStream s;
        EXPECT_FALSE(s.OpenMemory(bytes)) << name;
        EXPECT_FALSE(s.Error().empty()) << name;
        EXPECT_EQ(s.Width(), 0) << name;
        EXPECT_TRUE(s.EndedAt(0)) << name;
    }
}

// A corpus of damaged copies of the clip: cut short, bytes overwritten at random, runs of zeros, a
// copy of its own middle. Each either is refused or plays what can be read and ends, within the clip's
// picture count and well within the bound.
TEST(VideoFiles, DamagedVideosPlayWhatCanBeReadAndEnd) {
    std::vector<std::vector<uint8_t>> corpus;
    const std::vector<uint8_t> &clip = Clip();
    for (int tenth = 1; tenth < 10; ++tenth)
        corpus.emplace_back(clip.begin(), clip.begin() + static_cast<ptrdiff_t>(clip.size() * tenth / 10));
    uint32_t seed = 12345;
    auto random = [&seed](uint32_t n) {
        seed = seed * 134775813u + 1;
        return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
    };
    for (int i = 0; i < 24; ++i) {
        std::vector<uint8_t> damaged = clip;
        const int changes = 1 + static_cast<int>(random(40));
        for (int c = 0; c < changes; ++c)
            damaged[random(static_cast<uint32_t>(damaged.size()))] = static_cast<uint8_t>(random(256));
        corpus.push_back(damaged);
    }
    for (int i = 0; i < 6; ++i) {
        std::vector<uint8_t> damaged = clip;
        const size_t at = random(static_cast<uint32_t>(damaged.size() - 2048));
        std::fill(damaged.begin() + static_cast<ptrdiff_t>(at),
                  damaged.begin() + static_cast<ptrdiff_t>(at + 2048), i % 2 ? 0xFF : 0);
        corpus.push_back(damaged);
    }
    std::vector<uint8_t> spliced(clip.begin(), clip.begin() + static_cast<ptrdiff_t>(clip.size() / 2));
    spliced.insert(spliced.end(), clip.begin() + static_cast<ptrdiff_t>(clip.size() / 4), clip.end());
    corpus.push_back(spliced);

    int played = 0;
    for (size_t i = 0; i < corpus.size(); ++i) {
        VideoStream s;
        if (!s.OpenMemory(corpus[i]))
            continue;
        ++played;
        const TPlayed p = PlayToEnd(s);
        EXPECT_GE(p.EndedAt, 0) << "damaged copy " << i << " never ended";
        EXPECT_LE(p.Pictures.size(), static_cast<size_t>(2 * ClipPictures)) << i;
        for (size_t k = 1; k < p.Pictures.size(); ++k)
            EXPECT_GT(p.Pictures[k], p.Pictures[k - 1]) << i;
    }
    EXPECT_GT(played, static_cast<int>(corpus.size()) / 2);
}

} // namespace
