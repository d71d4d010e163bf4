// Sound images, whole decoding and streams through the ring, on the fake device.
#include "tests/support/sound_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/sound_writers.h"

#include "platform/files.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cmath>
#include <cstring>

namespace {

void PutU32(std::vector<uint8_t> &d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        d[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(SoundImages, WhatIsAcceptedAsWavOrOgg) {
    const std::vector<uint8_t> wav = ToneWav(440, 100);
    const std::vector<uint8_t> ogg = ToneOgg(440, 2000);
    std::vector<uint8_t> longFmt = wav; // an 18-byte fmt chunk moves "data" to 38
    longFmt.insert(longFmt.begin() + 36, {0, 0});
    PutU32(longFmt, 16, 18);
    std::vector<uint8_t> noBlockAlign = wav, slowRate = wav, threeChannels = wav, notPcm = wav;
    noBlockAlign[32] = 0;
    PutU32(slowRate, 24, 99);
    threeChannels[22] = 3;
    notPcm[20] = 3;
    std::vector<uint8_t> oggSurround = ogg;
    oggSurround[39] = 6;
    const struct {
        const char *what;
        std::vector<uint8_t> image;
        int32_t format;
    } table[] = {
        {"canonical WAV", wav, SoundFormatWav},
        {"Ogg Vorbis", ogg, SoundFormatOgg},
        {"18-byte fmt chunk", longFmt, 0},
        {"block align 0", noBlockAlign, 0},
        {"rate below 100", slowRate, 0},
        {"three channels", threeChannels, 0},
        {"not PCM", notPcm, 0},
        {"six Ogg channels", oggSurround, 0},
        {"WAV header cut", std::vector<uint8_t>(wav.begin(), wav.begin() + 43), 0},
        {"Ogg header cut", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 51), 0},
        {"nothing", {}, 0},
    };
    for (const auto &c : table) {
        FakeEngine f;
        std::vector<uint8_t> image = c.image;
        const int32_t id = f.Engine->AddSoundFromMemory(image, "x", static_cast<uint32_t>(image.size()), 1);
        if (c.format == 0) {
            EXPECT_EQ(id, -1) << c.what;
            EXPECT_EQ(f.Engine->LastError, SoundErrNotSound) << c.what;
            EXPECT_EQ(image, c.image) << c.what << ": the caller keeps its image";
            continue;
        }
        ASSERT_EQ(id, 0) << c.what;
        EXPECT_TRUE(image.empty());
        const TSound &s = *f.Engine->FindSound(id);
        EXPECT_EQ(s.Format, c.format) << c.what;
        EXPECT_EQ(s.Group, c.format == SoundFormatWav ? 0 : 1) << c.what << ": a WAV is always an effect";
    }
}

TEST(SoundImages, WavSamplesNeverReachPastTheImage) {
    std::vector<uint8_t> wav = ToneWav(440, 100); // 200 bytes of samples
    PutU32(wav, 40, 0xFFFFFFF0u);
    FakeEngine f;
    const int32_t id = f.Add(wav, "claims more");
    ASSERT_GE(id, 0);
    EXPECT_EQ(f.Engine->FindSound(id)->SampleBytes, 200u);
    EXPECT_EQ(f.VoiceOf(id).Samples.size(), 200u);
}

TEST(SoundImages, NamesLoseFolderAndExtension) {
    const struct {
        const char *file, *name;
    } table[] = {
        {"data\\Sounds\\Caddy Close 01.wav", "Caddy Close 01"},
        {"Music/Track02.ogg", "Track02"},
        {"Sounds\\A name much longer than twenty-three.wav", "A name much longer than"},
        {"plain", "plain"},
    };
    for (const auto &c : table) {
        FakeEngine f;
        std::vector<uint8_t> image = ToneWav(440, 10);
        const int32_t id = f.Engine->AddSoundFromMemory(image, c.file, 64, 0);
        EXPECT_EQ(f.Engine->FindSound(id)->Name, c.name);
    }
}

TEST(SoundImages, SamplesToSixteenBits) {
    const struct {
        float in;
        int16_t out;
    } table[] = {{1.0f, 32767}, {-1.0f, -32767}, {-1.5f, -32768}, {0.99999f, 32766}, {2.0f, 32767},
                 {0.0f, 0},     {-0.00001f, 0},  {NAN, 0},        {INFINITY, 32767}, {-INFINITY, -32768}};
    for (const auto &c : table)
        EXPECT_EQ(TSounds::ConvertSample(c.in), c.out) << c.in;
}

TEST(SoundImages, PlayLengths) {
    FakeEngine f;
    std::vector<uint8_t> wav = ToneWav(440, 33075, 2, 22050); // 1.5 s of stereo
    EXPECT_EQ(f.Engine->FindSound(f.Add(wav, "wav"))->Length, 150);
    std::vector<uint8_t> ogg = ToneOgg(440, 22050, 2, 44100);
    std::vector<uint8_t> image = ogg;
    TSound *s =
        f.Engine->FindSound(f.Engine->AddSoundFromMemory(image, "ogg", static_cast<uint32_t>(ogg.size()), 1));
    EXPECT_EQ(s->Length, 50);
    EXPECT_EQ(TSounds::GetOggTotalSamples(*s), 22050u);
    // The last page header too far from the end: the length comes from the nominal bitrate.
    std::vector<uint8_t> padded = ogg;
    padded.resize(ogg.size() + 240 * 50 + 20, 0);
    PutU32(padded, 48, 64000);
    image = padded;
    s = f.Engine->FindSound(
        f.Engine->AddSoundFromMemory(image, "far", static_cast<uint32_t>(padded.size()), 1));
    EXPECT_EQ(TSounds::GetOggTotalSamples(*s), 0u);
    EXPECT_EQ(s->Length, static_cast<int32_t>(padded.size() * 100 / 8000));
    // Below 8 bits a second there is no length.
    PutU32(padded, 48, 7);
    image = padded;
    s = f.Engine->FindSound(
        f.Engine->AddSoundFromMemory(image, "slow", static_cast<uint32_t>(padded.size()), 1));
    EXPECT_EQ(s->Length, 0);
    // An image shorter than the search windows: nothing is read before it.
    image = ToneOgg(440, 100);
    s = f.Engine->FindSound(
        f.Engine->AddSoundFromMemory(image, "short", static_cast<uint32_t>(image.size()), 1));
    EXPECT_EQ(TSounds::GetOggTotalSamples(*s), 100u);
}

TEST(SoundDecoding, AnOggEffectBecomesAWavEffect) {
    const std::vector<float> tone = ToneSamples(440, 0.5, 11025, 1, 22050);
    std::vector<uint8_t> ogg;
    ASSERT_TRUE(BuildOggVorbis(tone, 1, 22050, 0.4f, 5, ogg));
    FakeEngine f;
    const int32_t id = f.Add(ogg, "effect");
    ASSERT_GE(id, 0);
    const TSound &s = *f.Engine->FindSound(id);
    EXPECT_EQ(s.Format, SoundFormatWav);
    EXPECT_EQ(s.HeaderSize, 44u);
    EXPECT_EQ(s.Source.Data.size(), 44u); // the samples live in the buffer now
    EXPECT_TRUE(TSounds::IsWavImage(s.Source.Data.data(), s.Source.Data.size()));
    const FakeAudioDevice::Voice &v = f.VoiceOf(id);
    EXPECT_EQ(v.Format.Channels, 1);
    EXPECT_EQ(v.Format.Rate, 22050u);
    ASSERT_EQ(v.Samples.size(), tone.size() * 2);
    double error = 0, power = 0;
    for (size_t i = 0; i < tone.size(); ++i) {
        int16_t got;
        std::memcpy(&got, v.Samples.data() + 2 * i, 2);
        error += std::pow(got / 32767.0 - tone[i], 2);
        power += std::pow(tone[i], 2);
    }
    EXPECT_GT(10 * std::log10(power / error), 20.0) << "signal to noise in dB";
}

// Sets the granule position of the image's last page, with a checksum that fits again.
void SetLastGranule(std::vector<uint8_t> &ogg, uint64_t granule) {
    size_t p = ogg.size() - 4;
    while (std::memcmp(ogg.data() + p, "OggS", 4) != 0)
        --p;
    ogg_page page;
    page.header = ogg.data() + p;
    page.header_len = 27 + ogg[p + 26];
    page.body = page.header + page.header_len;
    page.body_len = static_cast<long>(ogg.size() - p) - page.header_len;
    for (int i = 0; i < 8; ++i)
        ogg[p + 6 + i] = static_cast<uint8_t>(granule >> (8 * i));
    ogg_page_checksum_set(&page);
}

TEST(SoundDecoding, TheLastGranuleOnlyEstimatesTheSize) {
    // The decode makes room for what the last page says, but never writes past what it made.
    const std::vector<uint8_t> ogg = ToneOgg(440, 30000, 2, 44100);
    const size_t all = DecodeWhole(ogg).size();
    EXPECT_EQ(all, 60000u);
    for (uint64_t granule : {uint64_t{0}, uint64_t{1}, uint64_t{0xFFFFFFFF}}) {
        std::vector<uint8_t> image = ogg;
        SetLastGranule(image, granule);
        FakeEngine f;
        const int32_t id = f.Add(image, "granule");
        ASSERT_GE(id, 0) << granule;
        // The end is trimmed by the granule: at most the last block comes out longer or shorter.
        EXPECT_NEAR(static_cast<double>(f.VoiceOf(id).Samples.size()), all * 2.0, 2 * 2 * 4096) << granule;
    }
}

TEST(SoundDecoding, DamagedImagesFailWithTheDecoderError) {
    std::vector<uint8_t> ogg = ToneOgg(440, 4000);
    std::vector<uint8_t> headerOnly(ogg.begin(), ogg.begin() + 58);
    std::vector<uint8_t> scrambled = ogg;
    for (size_t i = 60; i < scrambled.size(); i += 7)
        scrambled[i] ^= 0x5A;
    for (const std::vector<uint8_t> *image : {&headerOnly, &scrambled}) {
        FakeEngine f;
        std::vector<uint8_t> copy = *image;
        const int32_t id = f.Engine->AddSoundFromMemory(copy, "bad", static_cast<uint32_t>(image->size()), 0);
        ASSERT_GE(id, 0);
        EXPECT_FALSE(f.Engine->PrepareSoundById(id, 0, 0));
        EXPECT_EQ(f.Engine->LastError, SoundErrDecoder);
        TWaveFormat format;
        EXPECT_FALSE(f.Engine->DecodeWholeOgg(nullptr, format));
        EXPECT_EQ(f.Engine->LastError, SoundErrDecodeNotOgg);
    }
}

// A stream on the fake device, from its start on (it starts with its whole ring written), whose play
// position then always lies in the part after the one written next, so that every refill writes that one
// part; it records the bytes each write brought.
struct RingDriver {
    FakeEngine &F;
    int32_t Id;
    std::vector<std::vector<uint8_t>> Writes; // in order

    // Made as the stream started: the parts it wrote then, from part 0 on.
    RingDriver(FakeEngine &f, int32_t id) : F(f), Id(id) {
        const TSound *s = Sound();
        const size_t written = F.Device->CountCalls("WriteStreamPart");
        for (uint32_t part = 0; s != nullptr && part < written && part < s->Ring.Parts; ++part)
            Writes.push_back(F.Device->Get(s->Buffer)->PartData[part]);
    }
    const TSound *Sound() { return F.Engine->FindSound(Id); }
    // One sound frame; false once the stream is gone or stopped.
    bool Step() {
        const TSound *s = Sound();
        if (s == nullptr || F.Engine->GetSoundStatus(s) != SoundStatusPlaying)
            return false;
        const AudioVoice voice = s->Buffer;
        const uint32_t next = s->Ring.NextPart;
        F.Device->MoveCursor(voice, (next + 1) % s->Ring.Parts * s->Ring.PartSize);
        const size_t before = F.Device->CountCalls("WriteStreamPart");
        F.Engine->UpdateStreams();
        if (F.Device->CountCalls("WriteStreamPart") > before)
            Writes.push_back(F.Device->Get(voice)->PartData[next]);
        return true;
    }
    // The frames after the start, until it stops.
    void RunToEnd() {
        for (int i = 0; i < 10000 && Step(); ++i) {
        }
    }
    // The samples of every written part that held data.
    std::vector<int16_t> Samples(size_t dataParts) const {
        std::vector<int16_t> out;
        for (size_t i = 0; i < dataParts && i < Writes.size(); ++i) {
            const size_t n = Writes[i].size() / 2;
            const size_t at = out.size();
            out.resize(at + n);
            std::memcpy(out.data() + at, Writes[i].data(), n * 2);
        }
        return out;
    }
};

bool AllZero(const std::vector<uint8_t> &b) {
    return std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 0; });
}

// The track's parts, the last one filled up with silence, then silence until its last sample is heard (here
// one part more), then the stop.
TEST(SoundStreams, PartsThenSilenceThenTheStop) {
    // 22000 bytes in 2 parts: 2750 stereo frames a part.
    const struct {
        uint32_t frames;
        size_t dataParts, silentParts;
    } table[] = {{2750 * 3, 3, 1}, {2750 * 3 + 100, 4, 1}};
    for (const auto &c : table) {
        FakeEngine f;
        const std::vector<uint8_t> ogg = ToneOgg(330, c.frames);
        const std::vector<int16_t> whole = DecodeWhole(ogg);
        const int32_t id = f.Add(ogg, "track", SoundGroupMusic, 22000, 2);
        ASSERT_GE(id, 0);
        TSoundParams r;
        r.Frequency = r.Volume = 100;
        ASSERT_EQ(f.Engine->PlaySoundExById(id, r), id);
        const AudioVoice voice = f.Engine->FindSound(id)->Buffer;
        // The whole ring (its two parts) is written as it starts, looped.
        EXPECT_EQ(f.Device->CountCalls("WriteStreamPart"), 2u);
        EXPECT_TRUE(f.Device->Get(voice)->Loop);
        RingDriver ring(f, id);
        ring.RunToEnd();
        ASSERT_EQ(ring.Writes.size(), c.dataParts + c.silentParts) << c.frames;
        std::vector<int16_t> heard = ring.Samples(c.dataParts);
        ASSERT_GE(heard.size(), whole.size());
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), heard.begin())) << c.frames;
        EXPECT_TRUE(std::all_of(heard.begin() + static_cast<ptrdiff_t>(whole.size()), heard.end(),
                                [](int16_t v) { return v == 0; }));
        for (size_t i = c.dataParts; i < ring.Writes.size(); ++i)
            EXPECT_TRUE(AllZero(ring.Writes[i])) << "part " << i;
        // Stopped, but kept: it was not read from a file.
        EXPECT_EQ(f.Engine->GetSoundStatusById(id), SoundStatusStopped);
        EXPECT_FALSE(f.Engine->FindSound(id)->Source.Decoder);
        // Played again, it starts from its beginning.
        ASSERT_EQ(f.Engine->PlaySoundExById(id, r), id);
        EXPECT_EQ(f.Device->Get(voice)->PartData[0], ring.Writes[0]);
    }
}

// A stream played with the loop flag goes on from its first sample right after its last, lap after lap,
// with no silence between (a track of exact parts, one ending inside a part, one shorter than a part). The
// flag taken away while it plays, it ends after its lap as any stream does.
TEST(SoundStreams, ALoopedStreamGoesOnFromItsStartWithoutSilence) {
    // 22000 bytes in 2 parts: 2750 stereo frames a part.
    for (const uint32_t frames : {2750u * 3, 2750u * 3 + 100, 1000u}) {
        FakeEngine f;
        const std::vector<uint8_t> ogg = ToneOgg(330, frames);
        const std::vector<int16_t> whole = DecodeWhole(ogg);
        ASSERT_EQ(whole.size(), 2u * frames);
        const int32_t id = f.Add(ogg, "track", SoundGroupMusic, 22000, 2);
        ASSERT_GE(id, 0);
        TSoundParams r;
        r.Frequency = r.Volume = 100;
        r.Loop = 1;
        ASSERT_EQ(f.Engine->PlaySoundExById(id, r), id);
        RingDriver ring(f, id);
        const size_t laps = 3, parts = (laps * frames + 2749) / 2750;
        while (ring.Writes.size() < parts)
            ASSERT_TRUE(ring.Step()) << frames << ": stopped after " << ring.Writes.size() << " parts";
        const std::vector<int16_t> heard = ring.Samples(parts);
        for (size_t lap = 0; lap < laps; ++lap)
            EXPECT_TRUE(std::equal(whole.begin(), whole.end(),
                                   heard.begin() + static_cast<ptrdiff_t>(lap * whole.size())))
                << frames << ": lap " << lap;
        // Without the flag the lap it is in is its last.
        TSoundParams once = r;
        once.Loop = 0;
        f.Engine->ApplySoundParams(f.Engine->FindSound(id), once, ParamLoop);
        const size_t before = ring.Writes.size();
        while (ring.Step() && ring.Writes.size() < before + 100) {
        }
        EXPECT_EQ(f.Engine->GetSoundStatusById(id), SoundStatusStopped) << frames;
        EXPECT_LE(ring.Writes.size(), before + frames / 2750 + 4) << frames;
    }
}

// A looped stream that holds no samples ends as any stream does, instead of going round for ever.
TEST(SoundStreams, ALoopedStreamWithoutSamplesEnds) {
    FakeEngine f;
    const int32_t id = f.Add(ToneOgg(330, 0), "empty", SoundGroupMusic, 22000, 2);
    ASSERT_GE(id, 0);
    TSoundParams r;
    r.Frequency = r.Volume = 100;
    r.Loop = 1;
    ASSERT_EQ(f.Engine->PlaySoundExById(id, r), id);
    RingDriver ring(f, id);
    ring.RunToEnd();
    EXPECT_EQ(f.Engine->GetSoundStatusById(id), SoundStatusStopped);
    EXPECT_LE(ring.Writes.size(), 4u);
    for (const std::vector<uint8_t> &part : ring.Writes)
        EXPECT_TRUE(AllZero(part));
}

TEST(SoundStreams, BlocksLargerThanTheRoomLeftAreTakenInPieces) {
    // Announce long blocks of 8192 samples: the decoder then hands out up to 4096 stereo frames at once,
    // more than the room after a part of 1100 bytes (its 8192 spare bytes included).
    std::vector<uint8_t> ogg = ToneOgg(330, 44100);
    ASSERT_EQ(ogg[56] >> 4, 11); // 2048
    ogg[56] = static_cast<uint8_t>(0xD0 | (ogg[56] & 0x0F));
    ogg_page first;
    first.header = ogg.data();
    first.header_len = 28;
    first.body = ogg.data() + 28;
    first.body_len = 30;
    ogg_page_checksum_set(&first);
    const std::vector<int16_t> whole = DecodeWhole(ogg);
    ASSERT_GT(whole.size(), 0u);
    FakeEngine f;
    const int32_t id = f.Add(ogg, "long blocks", SoundGroupMusic, 22000, 20);
    ASSERT_EQ(f.Engine->FindSound(id)->Ring.PartSize, 1100u);
    TSoundParams r;
    r.Frequency = r.Volume = 100;
    ASSERT_EQ(f.Engine->PlaySoundExById(id, r), id);
    RingDriver ring(f, id);
    ring.RunToEnd();
    const std::vector<int16_t> heard = ring.Samples(ring.Writes.size());
    ASSERT_GE(heard.size(), whole.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), heard.begin()));
}

TEST(SoundStreams, FilesAreReadInChunksWhilePlaying) {
    TempDir dir;
    const std::vector<uint8_t> ogg = ToneOgg(250, 44100 * 8);
    const std::vector<int16_t> whole = DecodeWhole(ogg);
    ASSERT_TRUE(WriteFileAtomic(dir.File("Track.ogg"), ogg.data(), ogg.size()));
    const struct {
        uint32_t initial, chunk, interval;
    } table[] = {
        {4000, 3000, 1},      // read on as it plays
        {4000, 3000, 100000}, // the reading falls behind: the decoder reads the next chunk itself
        {1u << 30, 1000, 1},  // all of it at once: nothing left to read
    };
    for (const auto &c : table) {
        FakeEngine f;
        TSoundParams r;
        r.Frequency = r.Volume = 100;
        const int32_t id = f.Engine->LoadStreamedSound(dir.File("TRACK.OGG"), r, c.interval, c.initial,
                                                       c.chunk, 176400, 4, 1);
        ASSERT_GE(id, 0);
        const TSound &s = *f.Engine->FindSound(id);
        EXPECT_EQ(s.Name, "TRACK");
        EXPECT_EQ(s.FromFile, 1);
        EXPECT_EQ(uint64_t{s.Source.LoadedBytes} + s.Source.BytesLeft, ogg.size());
        EXPECT_EQ(s.Source.BytesLeft == 0, c.initial >= ogg.size());
        RingDriver ring(f, id);
        ring.RunToEnd();
        const std::vector<int16_t> heard = ring.Samples(ring.Writes.size());
        ASSERT_GE(heard.size(), whole.size()) << c.interval;
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), heard.begin())) << c.interval;
        // It removed itself when it stopped.
        EXPECT_EQ(f.Engine->FindSound(id), nullptr);
        EXPECT_EQ(f.Device->VoiceCount(), 0u);
    }
}

// A stream reads the rest of its file through the file it opened: the file replaced while the track plays
// (the game's files installed anew) leaves the track whole, instead of mixing the new file's bytes into it.
TEST(SoundStreams, AStreamReadsOnFromTheFileItOpened) {
    TempDir dir;
    const std::vector<uint8_t> ogg = ToneOgg(250, 44100 * 8);
    const std::vector<int16_t> whole = DecodeWhole(ogg);
    ASSERT_TRUE(WriteFileAtomic(dir.File("Track.ogg"), ogg.data(), ogg.size()));
    FakeEngine f;
    TSoundParams r;
    r.Frequency = r.Volume = 100;
    const int32_t id = f.Engine->LoadStreamedSound(dir.File("Track.ogg"), r, 1, 4000, 3000, 176400, 4, 1);
    ASSERT_GE(id, 0);
    ASSERT_GT(f.Engine->FindSound(id)->Source.BytesLeft, 0u);
    const std::vector<uint8_t> other = ToneOgg(440, 44100 * 4);
    ASSERT_TRUE(WriteFileAtomic(dir.File("Track.ogg"), other.data(), other.size()));
    RingDriver ring(f, id);
    ring.RunToEnd();
    const std::vector<int16_t> heard = ring.Samples(ring.Writes.size());
    ASSERT_GE(heard.size(), whole.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), heard.begin()));
}

// The same stream with its first two pages (the identification header alone, then the other two headers)
// made one, as some writers page it: the identification header no longer lies right after a one-entry
// segment table. The pages after it are numbered on from there.
std::vector<uint8_t> HeadersOnTheFirstPage(const std::vector<uint8_t> &ogg) {
    std::vector<std::vector<uint8_t>> pages;
    for (size_t p = 0; p + 27 <= ogg.size();) {
        size_t bytes = 27 + size_t{ogg[p + 26]};
        for (size_t i = 0; i < ogg[p + 26]; ++i)
            bytes += ogg[p + 27 + i];
        pages.emplace_back(ogg.begin() + static_cast<ptrdiff_t>(p),
                           ogg.begin() + static_cast<ptrdiff_t>(p + bytes));
        p += bytes;
    }
    if (pages.size() < 3)
        return {};
    const std::vector<uint8_t> &id = pages[0], &rest = pages[1];
    std::vector<uint8_t> first(id.begin(), id.begin() + 26);
    first.push_back(static_cast<uint8_t>(id[26] + rest[26]));
    first.insert(first.end(), id.begin() + 27, id.begin() + 27 + id[26]);
    first.insert(first.end(), rest.begin() + 27, rest.begin() + 27 + rest[26]);
    first.insert(first.end(), id.begin() + 27 + id[26], id.end());
    first.insert(first.end(), rest.begin() + 27 + rest[26], rest.end());
    pages.erase(pages.begin(), pages.begin() + 2);
    pages.insert(pages.begin(), first);
    std::vector<uint8_t> out;
    for (size_t n = 0; n < pages.size(); ++n) {
        std::vector<uint8_t> &page = pages[n];
        PutU32(page, 18, static_cast<uint32_t>(n));
        ogg_page o;
        o.header = page.data();
        o.header_len = 27 + page[26];
        o.body = page.data() + o.header_len;
        o.body_len = static_cast<long>(page.size()) - o.header_len;
        ogg_page_checksum_set(&o);
        out.insert(out.end(), page.begin(), page.end());
    }
    return out;
}

// An image whose first page holds all three headers is an Ogg Vorbis sound all the same: its length, its
// whole decode, and a stream made for the channels and rate its decoder gives, that plays every sample.
TEST(SoundStreams, TheHeadersMayShareTheFirstPage) {
    const struct {
        uint16_t channels;
        uint32_t rate;
    } table[] = {{1, 22050}, {2, 44100}};
    for (const auto &c : table) {
        const std::vector<uint8_t> usual = ToneOgg(330, c.rate * 3 / 2, c.channels, c.rate);
        const std::vector<uint8_t> ogg = HeadersOnTheFirstPage(usual);
        ASSERT_GT(ogg[26], 2) << "the first page holds more than the identification header";
        const std::vector<int16_t> whole = DecodeWhole(usual);
        EXPECT_EQ(DecodeWhole(ogg), whole) << c.channels;
        FakeEngine f;
        std::vector<uint8_t> image = ogg;
        const int32_t id =
            f.Engine->AddSoundFromMemory(image, "shared", static_cast<uint32_t>(ogg.size()), SoundGroupMusic);
        ASSERT_GE(id, 0) << c.channels;
        EXPECT_EQ(f.Engine->FindSound(id)->Format, SoundFormatOgg);
        EXPECT_EQ(f.Engine->FindSound(id)->Length, 150) << c.channels;
        ASSERT_TRUE(f.Engine->PrepareSoundById(id, 22000, 4)) << c.channels;
        const AudioVoice voice = f.Engine->FindSound(id)->Buffer;
        EXPECT_EQ(f.Device->Get(voice)->Format.Channels, c.channels);
        EXPECT_EQ(f.Device->Get(voice)->Format.Rate, c.rate);
        TSoundParams r;
        r.Frequency = r.Volume = 100;
        ASSERT_EQ(f.Engine->PlaySoundExById(id, r), id) << c.channels;
        EXPECT_EQ(f.Device->Get(voice)->Frequency, c.rate) << "played at 100 % of its own rate";
        RingDriver ring(f, id);
        ring.RunToEnd();
        const std::vector<int16_t> heard = ring.Samples(ring.Writes.size());
        ASSERT_GE(heard.size(), whole.size()) << c.channels;
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), heard.begin())) << c.channels;
    }
}

TEST(SoundStreams, StreamsThatCannotStartAreNotKept) {
    TempDir dir;
    const std::vector<uint8_t> wav = ToneWav(440, 1000);
    std::vector<uint8_t> badOgg = ToneOgg(440, 4000);
    badOgg.resize(60); // the header page, then nothing
    ASSERT_TRUE(WriteFileAtomic(dir.File("wave.ogg"), wav.data(), wav.size()));
    ASSERT_TRUE(WriteFileAtomic(dir.File("bad.ogg"), badOgg.data(), badOgg.size()));
    const struct {
        std::string file;
        int32_t error;
    } table[] = {{"wave.ogg", SoundErrStreamNotOgg},
                 {"bad.ogg", SoundErrDecoder},
                 {"missing.ogg", SoundErrFileNotFound}};
    for (const auto &c : table) {
        FakeEngine f;
        TSoundParams r;
        EXPECT_EQ(f.Engine->LoadStreamedSound(dir.File(c.file), r, 1, 100000, 40000, 176400, 4, 1), -1)
            << c.file;
        EXPECT_EQ(f.Engine->LastError, c.error) << c.file;
        EXPECT_EQ(f.Engine->SoundList.Count, 0) << c.file;
        EXPECT_EQ(f.Device->VoiceCount(), 0u) << c.file;
    }
}

TEST(SoundStreams, StreamsEndingInOneFrameAreEachVisitedOnce) {
    TempDir dir;
    const std::vector<uint8_t> ogg = ToneOgg(250, 2000);
    ASSERT_TRUE(WriteFileAtomic(dir.File("short.ogg"), ogg.data(), ogg.size()));
    FakeEngine f;
    TSoundParams r;
    r.Frequency = r.Volume = 100;
    std::vector<int32_t> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(f.Engine->LoadStreamedSound(dir.File("short.ogg"), r, 1, 100000, 40000, 22000, 2, 1));
    const int32_t effect = f.Add(ToneWav(300, 100), "effect");
    // Every stream's position always lies away from the part written next: each refills once a frame.
    for (int frame = 0; frame < 20; ++frame) {
        for (int32_t id : ids)
            if (const TSound *s = f.Engine->FindSound(id))
                f.Device->MoveCursor(s->Buffer, ((s->Ring.NextPart + 1) % s->Ring.Parts) * s->Ring.PartSize);
        const size_t writes = f.Device->CountCalls("WriteStreamPart");
        f.Engine->UpdateStreams();
        EXPECT_LE(f.Device->CountCalls("WriteStreamPart") - writes, 3u);
    }
    for (int32_t id : ids)
        EXPECT_EQ(f.Engine->FindSound(id), nullptr);
    EXPECT_NE(f.Engine->FindSound(effect), nullptr);
    EXPECT_EQ(f.Engine->SoundList.Count, 1);
}

} // namespace
