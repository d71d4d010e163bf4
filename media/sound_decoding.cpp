// Sound images: PCM WAV with the canonical 44-byte header and Ogg Vorbis; whole decoding of an Ogg
// effect; music streamed through the ring of parts, every part heard since refilled at each look, then
// silence, then the stop (or, where the owner awaits it, the next stream going on in the same ring right
// after the last sample).
//
// The Ogg sync layer is fed the image a little at a time, and only the part of it that is present: a
// stream read from its file in chunks can never have its decoder read bytes that are not there yet (it
// reads the next chunk first), and no image is copied whole.
#include "media/sound_engine.h"

#include "platform/files.h"

#include "platform/vorbis_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

struct TOggDecoder {
    TVorbisDecoder Vorbis;
    uint32_t Fed = 0; // bytes of the image given to the sync layer
    // The file of a stream read from its file while it plays, opened at its first chunk and read through
    // to its end: the same file whatever happens to its name meanwhile.
    struct TFileCloser {
        void operator()(std::FILE *f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, TFileCloser> File;
};

void TOggDecoderDeleter::operator()(TOggDecoder *d) const {
    delete d;
}

namespace {

// Bytes fed to the sync layer at a time.
constexpr uint32_t FeedBytes = 16384;
// A whole decode never makes more than this many bytes of samples (over six minutes of 44.1 kHz stereo):
// a damaged image that claims more ends there.
constexpr size_t MaxDecodedBytes = 64u << 20;
// What a whole decode makes room for at first.
constexpr size_t ReservedBytes = 4u << 20;

bool Tag(const uint8_t *p, const char *tag) {
    return std::memcmp(p, tag, std::strlen(tag)) == 0;
}

uint32_t U32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t U16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void PutU32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU16(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Writes n frames of c channels as interleaved 16-bit samples.
void ConvertBlock(float **pcm, int n, int c, uint8_t *out) {
    for (int ch = 0; ch < c; ++ch) {
        const float *in = pcm[ch];
        for (int i = 0; i < n; ++i) {
            const int16_t v = TSounds::ConvertSample(in[i]);
            std::memcpy(out + (static_cast<size_t>(i) * c + ch) * 2, &v, 2);
        }
    }
}

// The sound's name from a file name: no folder, no extension, at most 23 characters.
std::string SoundName(const std::string &fileName) {
    std::string name = fileName;
    const size_t folder = name.find_last_of("\\/:");
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder)) {
        const std::string ext = name.substr(dot);
        name.erase(name.find(ext), ext.size());
    }
    const size_t start = name.find_last_of("\\/:");
    if (start != std::string::npos)
        name.erase(0, start + 1);
    if (name.size() > 23)
        name.resize(23);
    return name;
}

// Where an Ogg image's identification header starts: right after its first page's segment table (the
// header is the first packet of that page, alone on it or not). 0 when the image is too short to hold the
// header up to its nominal bitrate.
size_t IdHeaderAt(const uint8_t *image, size_t size) {
    if (image == nullptr || size < 27)
        return 0;
    const size_t at = 27 + size_t{image[26]};
    return size >= at + 24 ? at : 0;
}

// The bytes of the image that are there.
uint32_t Present(const TSound &s) {
    return static_cast<uint32_t>(
        std::min<uint64_t>({s.Source.LoadedBytes, s.Source.Size, s.Source.Data.size()}));
}

} // namespace

int16_t TSounds::ConvertSample(float sample) {
    const float v = static_cast<float>(static_cast<double>(sample) * 32767.0);
    if (v > 32767.0f)
        return 32767;
    if (v < -32768.0f)
        return -32768;
    if (!(v == v)) // not a number
        return 0;
    return static_cast<int16_t>(static_cast<int32_t>(v));
}

bool TSounds::IsWavImage(const uint8_t *image, size_t size) {
    if (image == nullptr || size < 44)
        return false;
    if (!Tag(image, "RIFF") || !Tag(image + 8, "WAVE") || !Tag(image + 12, "fmt ") || U16(image + 20) != 1 ||
        !Tag(image + 36, "data"))
        return false;
    // Channels, rate and block size that a device can play and the lengths can be computed from.
    const uint16_t channels = U16(image + 22);
    return channels >= 1 && channels <= 2 && U32(image + 24) >= 100 && U16(image + 32) != 0;
}

bool TSounds::IsOggImage(const uint8_t *image, size_t size) {
    const size_t at = IdHeaderAt(image, size);
    if (at == 0 || !Tag(image, "OggS") || image[at] != 0x01 || !Tag(image + at + 1, "vorbis"))
        return false;
    return image[at + 11] >= 1 && image[at + 11] <= 2 && U32(image + at + 12) >= 100;
}

int32_t TSounds::AddSoundFromMemory(std::vector<uint8_t> &image, const std::string &name, uint32_t size,
                                    int32_t group) {
    const size_t present = std::min<size_t>(size, image.size());
    TSound s;
    if (IsOggImage(image.data(), present)) {
        s.HeaderSize = 0;
        s.SampleBytes = 0;
        s.Format = SoundFormatOgg;
        s.Group = group;
        s.Source.Size = size;
    } else if (IsWavImage(image.data(), present)) {
        s.HeaderSize = 44;
        s.SampleBytes = static_cast<uint32_t>(std::min<size_t>(U32(image.data() + 40), present - 44));
        s.Format = SoundFormatWav;
        s.Group = SoundGroupEffects;
        s.Source.Size = 0;
    } else {
        LastError = SoundErrNotSound;
        return -1;
    }
    s.Source.LoadedBytes = static_cast<uint32_t>(present);
    s.Source.Data = std::move(image);
    image.clear();
    s.Id = NextId++;
    s.Params.Volume = 100;
    s.Params.Frequency = 100;
    s.Ring.BufferBytes = 88200;
    s.Name = SoundName(name);
    ComputeLength(s);
    SoundList.Items.push_back(std::move(s));
    SoundList.Count = static_cast<int32_t>(SoundList.Items.size());
    return SoundList.Items.back().Id;
}

int32_t TSounds::LoadSoundFromFile(const std::string &fileName, int32_t group) {
    const std::string path = NativePath(fileName);
    std::vector<uint8_t> image;
    if (!FileExists(path) || !ReadWholeFile(path, image)) {
        LastError = SoundErrFileNotFound;
        return -1;
    }
    if (image.size() > UINT32_MAX) {
        LastError = SoundErrNotSound;
        return -1;
    }
    return AddSoundFromMemory(image, fileName, static_cast<uint32_t>(image.size()), group);
}

int32_t TSounds::LoadStreamedSound(const std::string &fileName, const TSoundParams &r, uint32_t readInterval,
                                   uint32_t initialRead, uint32_t chunkSize, uint32_t bufferBytes,
                                   uint32_t parts, uint8_t freeWhenStopped, int32_t follows,
                                   bool awaitsNext) {
    const std::string path = NativePath(fileName);
    const int64_t fileSize = FileSize(path);
    if (fileSize < 0) {
        LastError = SoundErrFileNotFound;
        return -1;
    }
    if (fileSize > UINT32_MAX) {
        LastError = SoundErrNotSound;
        return -1;
    }
    const uint32_t size = static_cast<uint32_t>(fileSize);
    std::string why;
    std::FILE *f = OpenFileToRead(path, why);
    if (f == nullptr) {
        LastError = SoundErrFileNotFound;
        return -1;
    }
    std::vector<uint8_t> image(size);
    const uint32_t n = static_cast<uint32_t>(std::fread(image.data(), 1, std::min(initialRead, size), f));
    std::fclose(f);
    image.resize(n);
    image.resize(size);
    const int32_t id = AddSoundFromMemory(image, fileName, size, SoundGroupMusic);
    if (id < 0)
        return -1;
    return StartFileStream(id, {fileName, 0, n, size, readInterval, chunkSize, freeWhenStopped}, r,
                           bufferBytes, parts, follows, awaitsNext);
}

int32_t TSounds::StartFileStream(int32_t id, const TFileReading &file, const TSoundParams &r,
                                 uint32_t bufferBytes, uint32_t parts, int32_t follows, bool awaitsNext) {
    TSound *s = FindSound(id);
    s->Source.LoadedBytes = file.Loaded;
    if (s->Format != SoundFormatOgg) {
        RemoveSound(s);
        LastError = SoundErrStreamNotOgg;
        return -1;
    }
    // The file fields come first: a decoder that outruns the first read reads on by itself.
    s->Source.FileName = file.FileName;
    s->Source.FileOffset = file.FileOffset;
    s->Source.BytesLeft = file.Size - file.Loaded;
    s->Source.ChunkSize = file.ChunkSize;
    s->Source.ReadInterval = std::max<uint32_t>(file.ReadInterval, 1);
    s->FreeWhenStopped = file.FreeWhenStopped;
    s->FromFile = 1;
    s->AwaitsNext = awaitsNext ? 1 : 0;
    if (follows >= 0 && FollowInRing(follows, id, r))
        return id;
    if (!PrepareSound(FindSound(id), bufferBytes, parts) || PlaySoundExById(id, r) < 0) {
        RemoveSound(FindSound(id));
        return -1;
    }
    return id;
}

TWaveFormat TSounds::MakeWaveFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    TWaveFormat f;
    f.FormatTag = 1;
    f.Channels = channels;
    f.SamplesPerSec = rate;
    f.BitsPerSample = bits;
    f.BlockAlign = static_cast<uint16_t>(channels * (bits / 8));
    f.AvgBytesPerSec = f.BlockAlign * rate;
    f.ExtraSize = 0;
    return f;
}

std::vector<uint8_t> TSounds::BuildWavHeader(const TWaveFormat &f, uint32_t sampleBytes) {
    std::vector<uint8_t> h(44);
    std::memcpy(h.data(), "RIFF", 4);
    PutU32(h.data() + 4, sampleBytes + 36);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    PutU32(h.data() + 16, 16);
    PutU16(h.data() + 20, f.FormatTag);
    PutU16(h.data() + 22, f.Channels);
    PutU32(h.data() + 24, f.SamplesPerSec);
    PutU32(h.data() + 28, f.AvgBytesPerSec);
    PutU16(h.data() + 32, f.BlockAlign);
    PutU16(h.data() + 34, f.BitsPerSample);
    std::memcpy(h.data() + 36, "data", 4);
    PutU32(h.data() + 40, sampleBytes);
    return h;
}

uint32_t TSounds::GetOggTotalSamples(const TSound &s) {
    // Windows of 241 page starts, the one nearest the end first, never outside the bytes present.
    const uint32_t present = Present(s);
    for (int64_t k = 1; k <= 50; ++k) {
        const int64_t window = static_cast<int64_t>(s.Source.Size) - 240 * k - 10;
        for (int64_t j = 0; j <= 240; ++j) {
            const int64_t p = window + j;
            if (p < 0 || p + 10 > static_cast<int64_t>(present))
                continue;
            const uint8_t *at = s.Source.Data.data() + p;
            if (at[0] == 'O' && at[1] == 'g' && at[2] == 'g' && at[3] == 'S')
                return U32(at + 6);
        }
    }
    return 0;
}

void TSounds::ComputeLength(TSound &s) {
    double length = 0;
    if (s.Format == SoundFormatWav && s.Source.Data.size() >= 44) {
        const uint16_t blockAlign = U16(s.Source.Data.data() + 32);
        const uint32_t perHundredth = U32(s.Source.Data.data() + 24) / 100;
        if (blockAlign != 0 && perHundredth != 0)
            length = (s.SampleBytes / blockAlign) / perHundredth;
    } else if (const size_t at = IdHeaderAt(s.Source.Data.data(), s.Source.Data.size());
               s.Format == SoundFormatOgg && at != 0) {
        const uint32_t total = GetOggTotalSamples(s);
        const uint32_t rate = U32(s.Source.Data.data() + at + 12);
        const uint32_t bytesPerSecond = U32(s.Source.Data.data() + at + 20) / 8;
        if (total != 0 && rate != 0)
            length = std::trunc(static_cast<double>(total) / rate * 100.0);
        else if (total == 0 && bytesPerSecond != 0) // no length below 8 bits a second
            length = std::trunc(static_cast<double>(s.Source.Size) / bytesPerSecond * 100.0);
    }
    s.Length = static_cast<int32_t>(std::min(length, 2147483647.0));
}

// ---- The decoder ----

bool TSounds::FeedDecoder(TSound &s) {
    TOggDecoder &d = *s.Source.Decoder;
    if (d.Fed >= Present(s) && s.FromFile && s.Source.BytesLeft > 0)
        ReadStreamChunk(s); // the decoder caught up with the reading: read on now
    const uint32_t present = Present(s);
    if (d.Fed >= present)
        return false;
    const uint32_t n = std::min(present - d.Fed, FeedBytes);
    char *to = d.Vorbis.FeedBuffer(n);
    if (to == nullptr)
        return false;
    std::memcpy(to, s.Source.Data.data() + d.Fed, n);
    d.Vorbis.Wrote(n);
    d.Fed += n;
    return true;
}

int TSounds::TakePage(TSound &s) {
    TOggDecoder &d = *s.Source.Decoder;
    for (;;) {
        const int r = d.Vorbis.TakePage();
        if (r == 1)
            return 1;
        if (r < 0)
            return -1;
        if (!FeedDecoder(s))
            return 0;
    }
}

void TSounds::CloseOggDecoder(TSound &s) {
    s.Source.Decoder.reset();
}

bool TSounds::OpenOggDecoder(TSound &s) {
    CloseOggDecoder(s);
    if (s.Format != SoundFormatOgg || !IsOggImage(s.Source.Data.data(), Present(s))) {
        LastError = SoundErrDecoder;
        return false;
    }
    s.Source.Decoder.reset(new TOggDecoder);
    TOggDecoder &d = *s.Source.Decoder;
    auto fail = [&](bool withError) {
        if (withError)
            LastError = SoundErrDecoder;
        CloseOggDecoder(s);
        return false;
    };
    if (TakePage(s) != 1)
        return fail(true);
    d.Vorbis.StartStream();
    d.Vorbis.PageIn();
    if (d.Vorbis.TakePacket() != 1 || !d.Vorbis.TakeHeader())
        return fail(true);
    // The other two headers, from the first page on (it may hold them too).
    int headers = 0;
    while (headers < 2) {
        const int r = d.Vorbis.TakePacket();
        if (r < 0)
            return fail(false);
        if (r == 0) {
            if (TakePage(s) != 1)
                return fail(true);
            d.Vorbis.PageIn();
            continue;
        }
        if (!d.Vorbis.TakeHeader())
            return fail(true);
        ++headers;
    }
    // One or two channels; a stream's samples in the channels and at the rate its ring was made for.
    const int channels = d.Vorbis.Channels();
    const bool fits = s.Buffer != 0 && s.Ring.Channels != 0
                          ? channels == s.Ring.Channels && d.Vorbis.Rate() == s.Ring.Rate
                          : channels >= 1 && channels <= 2;
    if (!fits || !d.Vorbis.StartSynthesis())
        return fail(true);
    return true;
}

bool TSounds::DecodedFormat(TSound &s, AudioFormat &format) {
    if (!OpenOggDecoder(s))
        return false;
    format = AudioFormat{static_cast<uint16_t>(s.Source.Decoder->Vorbis.Channels()), 16,
                         static_cast<uint32_t>(s.Source.Decoder->Vorbis.Rate())};
    CloseOggDecoder(s);
    return true;
}

bool TSounds::DecodeWholeOgg(TSound *s, TWaveFormat &format) {
    if (s == nullptr || s->Format != SoundFormatOgg) {
        LastError = SoundErrDecodeNotOgg;
        return false;
    }
    if (!OpenOggDecoder(*s))
        return false;
    TOggDecoder &d = *s->Source.Decoder;
    const int channels = d.Vorbis.Channels();
    const uint32_t rate = static_cast<uint32_t>(d.Vorbis.Rate());
    const size_t frameBytes = 2 * static_cast<size_t>(channels);
    std::vector<uint8_t> samples;
    // Room for what the last page says (it may be wrong: the block grows as needed, up to the limit).
    samples.reserve(std::min<size_t>(size_t{GetOggTotalSamples(*s)} * frameBytes * 2, ReservedBytes));
    bool full = false;
    while (!full) {
        const int page = TakePage(*s);
        if (page == 0)
            break;
        if (page < 0) {
            LastError = SoundErrDecoder;
            CloseOggDecoder(*s);
            return false;
        }
        d.Vorbis.PageIn();
        while (!full) {
            const int r = d.Vorbis.TakePacket();
            if (r == 0)
                break;
            if (r < 0) {
                LastError = SoundErrDecoder;
                CloseOggDecoder(*s);
                return false;
            }
            d.Vorbis.DecodePacket();
            float **pcm = nullptr;
            int n;
            while ((n = d.Vorbis.WaitingSamples(pcm)) > 0) {
                const size_t bytes = static_cast<size_t>(n) * frameBytes;
                if (samples.size() + bytes > MaxDecodedBytes) {
                    LastError = SoundErrDecoder;
                    full = true;
                    break;
                }
                const size_t at = samples.size();
                samples.resize(at + bytes);
                ConvertBlock(pcm, n, channels, samples.data() + at);
                d.Vorbis.ReadSamples(n);
            }
        }
    }
    CloseOggDecoder(*s);
    format = MakeWaveFormat(static_cast<uint16_t>(channels), rate, 16);
    const uint32_t bytes = static_cast<uint32_t>(samples.size());
    std::vector<uint8_t> image = BuildWavHeader(format, bytes);
    image.insert(image.end(), samples.begin(), samples.end());
    s->Source.Data = std::move(image);
    s->HeaderSize = 44;
    s->SampleBytes = bytes;
    s->Format = SoundFormatWav;
    s->Source.LoadedBytes = static_cast<uint32_t>(s->Source.Data.size());
    return true;
}

// ---- Streams ----

void TSounds::ResetStream(TSound &s) {
    s.Ring.WritePos = 0;
    s.Ring.Pending = 0;
    s.Source.DecodeCalls = 0;
    s.Ring.TailParts = -1;
    s.Source.PacketOpen = 0;
    s.Ring.NextPart = 0;
    s.Ring.EndHeld = 0;
}

void TSounds::SetAwaitsNext(int32_t id, bool awaits) {
    if (TSound *s = FindSound(id); s != nullptr && s->Group == SoundGroupMusic)
        s->AwaitsNext = awaits ? 1 : 0;
}

bool TSounds::StreamAtEnd(int32_t id) {
    const TSound *s = FindSound(id);
    return s != nullptr && s->Buffer != 0 && s->Ring.EndHeld && s->Follower < 0;
}

void TSounds::SwapDecoding(TSound &a, TSound &b) {
    std::swap(a.Source, b.Source);
}

bool TSounds::FollowInRing(int32_t ending, int32_t next, const TSoundParams &r) {
    TSound *e = FindSound(ending), *n = FindSound(next);
    if (e == nullptr || n == nullptr || !StreamAtEnd(ending) || GetSoundStatus(e) != SoundStatusPlaying ||
        !e->FreeWhenStopped || !n->FreeWhenStopped || n->Buffer != 0)
        return false;
    // The ring was made for the channels and the rate of the one that ends: the next one's decoder must
    // give the same.
    if (!e->Source.Decoder || !OpenOggDecoder(*n))
        return false;
    if (n->Source.Decoder->Vorbis.Channels() != e->Ring.Channels ||
        n->Source.Decoder->Vorbis.Rate() != e->Ring.Rate) {
        CloseOggDecoder(*n);
        return false;
    }
    // Its own samples still to be heard: from the play position to the last, held for this part.
    const uint32_t ring = e->Ring.Parts * e->Ring.PartSize;
    const uint32_t at = device_->PlayCursor(e->Buffer) % ring;
    e->FollowAt = (e->Ring.NextPart * e->Ring.PartSize + e->Ring.Pending + ring - at) % ring;
    e->HeardAt = at;
    // The ring decodes the follower's data from here on; its own decoder, at its end, is done with.
    SwapDecoding(*e, *n);
    CloseOggDecoder(*n);
    e->Follower = next;
    e->Ring.EndHeld = 0;
    e->Params.Loop = r.Loop;
    n->Params = r;
    n->Ring.EndHeld = 0;
    return FillRing(ending);
}

int32_t TSounds::HandOverRing(int32_t id) {
    TSound *e = FindSound(id);
    const int32_t next = e->Follower;
    e->Follower = -1;
    TSound *n = FindSound(next);
    if (n == nullptr)
        return id;
    SwapDecoding(*e, *n);
    n->Buffer = e->Buffer;
    e->Buffer = 0;
    n->Ring = std::move(e->Ring);
    streams_.insert(std::upper_bound(streams_.begin(), streams_.end(), next), next);
    // The one that ended was heard to its last sample: it stops as one that plays out does.
    CloseOggDecoder(*e);
    if (e->FromFile && e->FreeWhenStopped)
        RemoveSound(e);
    n = FindSound(next);
    ApplySoundParams(n, n->Params, ParamAll);
    return next;
}

void TSounds::DropFollower(TSound &s) {
    const int32_t next = s.Follower;
    s.Follower = -1;
    if (TSound *n = FindSound(next); n != nullptr) {
        SwapDecoding(s, *n);
        RemoveSound(n); // loaded after `s`, it lies after it: `s` stays where it is
    }
}

uint32_t TSounds::ReadStreamChunk(TSound &s) {
    const uint32_t want = std::min(s.Source.ChunkSize, s.Source.BytesLeft);
    const size_t at = s.Source.LoadedBytes;
    if (want == 0 || at + want > s.Source.Data.size())
        return 0;
    uint32_t got = 0;
    // The file stays open with the decoder that reads it (one without a decoder opens it for the chunk).
    std::unique_ptr<std::FILE, TOggDecoder::TFileCloser> once;
    std::unique_ptr<std::FILE, TOggDecoder::TFileCloser> &file =
        s.Source.Decoder ? s.Source.Decoder->File : once;
    std::string why;
    if (!file)
        file.reset(OpenFileToRead(NativePath(s.Source.FileName), why));
    if (file && std::fseek(file.get(), static_cast<long>(uint64_t{s.Source.FileOffset} + at), SEEK_SET) == 0)
        got = static_cast<uint32_t>(std::fread(s.Source.Data.data() + at, 1, want, file.get()));
    s.Source.LoadedBytes += got;
    s.Source.BytesLeft -= got;
    if (got < want) {
        s.Source.BytesLeft = 0; // the file is shorter than it said: play what there is
        s.Source.StreamDamaged = 1;
    }
    return got;
}

bool TSounds::RefillStream(int32_t id) {
    TSound *s = FindSound(id);
    if (s->FromFile && s->Source.BytesLeft > 0 &&
        s->Source.DecodeCalls % std::max<uint32_t>(s->Source.ReadInterval, 1) == 0)
        ReadStreamChunk(*s);
    return DecodeOggPackets(id);
}

bool TSounds::FillRing(int32_t id) {
    TSound *s = FindSound(id);
    if (s == nullptr || s->Buffer == 0 || s->Ring.PartSize == 0)
        return s != nullptr;
    const uint32_t heard = device_->PlayCursor(s->Buffer) / s->Ring.PartSize;
    // At most a lap. One that holds at the end of its data writes no part, and one that stopped none more.
    for (uint32_t n = s->Ring.Parts; n > 0 && s->Ring.NextPart != heard; --n) {
        const uint32_t next = s->Ring.NextPart;
        if (!RefillStream(id))
            return false;
        s = FindSound(id);
        if (s == nullptr || s->Buffer == 0 || s->Ring.NextPart == next ||
            GetSoundStatus(s) != SoundStatusPlaying)
            break;
    }
    return FindSound(id) != nullptr;
}

void TSounds::WriteStagedPart(TSound &s, uint32_t part) {
    s.Ring.Pending -= s.Ring.PartSize;
    device_->WriteStreamPart(s.Buffer, part, s.Ring.Staging.data());
    std::memmove(s.Ring.Staging.data(), s.Ring.Staging.data() + s.Ring.PartSize, s.Ring.Pending);
    s.Ring.WritePos = s.Ring.Pending;
}

bool TSounds::DecodeOggPackets(int32_t id) {
    TSound *s = FindSound(id);
    ++s->Source.DecodeCalls;
    if (s->Ring.TailParts == 0) {
        StopSound(s);
        return FindSound(id) != nullptr;
    }
    const uint32_t target = s->Ring.NextPart;
    s->Ring.NextPart = (s->Ring.NextPart + 1) % s->Ring.Parts;
    if (s->Ring.TailParts > 0) {
        --s->Ring.TailParts;
        std::fill(s->Ring.Staging.begin(), s->Ring.Staging.begin() + s->Ring.PartSize, 0);
        device_->WriteStreamPart(s->Buffer, target, s->Ring.Staging.data());
        return true;
    }
    if (!s->Source.Decoder) {
        StopSound(s);
        LastError = SoundErrDecoder;
        return FindSound(id) != nullptr;
    }
    // A large block may have left more than a part in the staging block: that part first.
    if (s->Ring.Pending >= s->Ring.PartSize) {
        WriteStagedPart(*s, target);
        return true;
    }
    TOggDecoder *d = s->Source.Decoder.get();
    const uint32_t frameBytes = 2u * static_cast<uint32_t>(d->Vorbis.Channels());
    enum { NeedPage, NeedPacket, NeedSamples } step = s->Source.PacketOpen ? NeedSamples : NeedPage;
    // A looped stream goes on from its start at the end of its data, its first samples right after its
    // last; one that gave no samples since it started again has none, and ends.
    bool restarted = false, samplesSinceRestart = false;
    for (;;) {
        if (step == NeedPage) {
            const int page = TakePage(*s);
            if (page == 0) { // the end of the data
                if (!s->Params.Loop || (restarted && !samplesSinceRestart) || !OpenOggDecoder(*s))
                    break;
                d = s->Source.Decoder.get();
                s->Source.PacketOpen = 0;
                restarted = true;
                samplesSinceRestart = false;
                continue;
            }
            if (page < 0) {
                LastError = SoundErrDecoder; // the part stays as it was; the next refill goes on
                s->Source.StreamDamaged = 1;
                return true;
            }
            d->Vorbis.PageIn();
            step = NeedPacket;
        }
        if (step == NeedPacket) {
            const int r = d->Vorbis.TakePacket();
            if (r == 0) {
                step = NeedPage;
                continue;
            }
            if (r < 0) {
                LastError = SoundErrDecoder;
                s->Source.StreamDamaged = 1;
                return true;
            }
            d->Vorbis.DecodePacket();
            s->Source.PacketOpen = 1;
            step = NeedSamples;
        }
        float **pcm = nullptr;
        const int n = d->Vorbis.WaitingSamples(pcm);
        if (n <= 0) {
            step = NeedPacket;
            continue;
        }
        // Only what fits the staging block; the rest waits in the decoder for the next round.
        const uint32_t room = (static_cast<uint32_t>(s->Ring.Staging.size()) - s->Ring.WritePos) / frameBytes;
        const int k = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(n), room));
        ConvertBlock(pcm, k, d->Vorbis.Channels(), s->Ring.Staging.data() + s->Ring.WritePos);
        s->Ring.Pending += static_cast<uint32_t>(k) * frameBytes;
        s->Ring.WritePos += static_cast<uint32_t>(k) * frameBytes;
        d->Vorbis.ReadSamples(k);
        samplesSinceRestart = true;
        if (s->Ring.Pending >= s->Ring.PartSize) {
            WriteStagedPart(*s, target);
            return true;
        }
    }
    // The end of the data. One whose owner awaits the next stream holds here, its last samples kept for the
    // next one's first samples to join them in this part (a late part pauses the ring, as any does).
    if (s->AwaitsNext) {
        s->Ring.EndHeld = 1;
        s->Ring.NextPart = target;
        return true;
    }
    // The last samples, then silence for a whole lap of the ring, or until the last sample is heard.
    const uint32_t ring = s->Ring.Parts * s->Ring.PartSize;
    s->Ring.EndFrom = device_->PlayCursor(s->Buffer) % ring;
    s->Ring.EndIn = (target * s->Ring.PartSize + s->Ring.Pending + ring - s->Ring.EndFrom) % ring;
    std::fill(s->Ring.Staging.begin() + s->Ring.Pending, s->Ring.Staging.begin() + s->Ring.PartSize, 0);
    device_->WriteStreamPart(s->Buffer, target, s->Ring.Staging.data());
    s->Ring.TailParts = static_cast<int32_t>(s->Ring.Pending == 0 ? s->Ring.Parts : s->Ring.Parts + 1);
    s->Ring.Pending = 0;
    s->Ring.WritePos = 0;
    return true;
}

bool TSounds::UpdateStreams() {
    // A stream that ends may remove itself: walk the ids, and look each one up again.
    std::erase_if(streams_, [this](int32_t id) {
        const TSound *s = FindSound(id);
        return s == nullptr || s->Buffer == 0;
    });
    bool wrote = false;
    // Refilling adds no stream; a stream heard to its end adds its follower after itself (a larger id).
    for (size_t i = 0; i < streams_.size(); ++i) {
        const int32_t id = streams_[i];
        TSound *s = FindSound(id);
        if (s == nullptr || s->Buffer == 0 || GetSoundStatus(s) != SoundStatusPlaying ||
            s->Ring.PartSize == 0)
            continue;
        const uint32_t cursor = device_->PlayCursor(s->Buffer);
        if (s->Ring.TailParts >= 0) {
            // Its last sample heard, a stream that ended stops (its silence after that is not waited for).
            const uint32_t ring = s->Ring.Parts * s->Ring.PartSize, at = cursor % ring;
            s->Ring.EndIn -= std::min(s->Ring.EndIn, (at + ring - s->Ring.EndFrom) % ring);
            s->Ring.EndFrom = at;
            if (s->Ring.EndIn == 0) {
                StopSound(s);
                continue;
            }
        }
        if (s->Follower >= 0) {
            // The play position moves less than a lap between two looks: a part is heard once a lap.
            const uint32_t ring = s->Ring.Parts * s->Ring.PartSize, at = cursor % ring;
            s->FollowAt -= std::min(s->FollowAt, (at + ring - s->HeardAt) % ring);
            s->HeardAt = at;
            if (s->FollowAt == 0) {
                HandOverRing(id);
                continue;
            }
        }
        if (cursor / s->Ring.PartSize != s->Ring.NextPart) {
            FillRing(id);
            wrote = true;
        }
    }
    return wrote;
}
