/*
 * Encodes samples as WAV or Ogg Vorbis images and packs such images into a sound archive.
 * BuildWavImage writes the fixed 44-byte header that BuildSoundPak expects of WAV entries and
 * takes into account when it records their sizes. BuildOggVorbis drives libvorbis and libogg as a
 * pipeline from samples to blocks, packets and pages. WriteSoundPak builds the whole archive in
 * memory before it writes the file.
 */
#include "tools/lib/sound_writers.h"

#include "data/binio.h"
#include "platform/files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

std::vector<uint8_t> BuildWavImage(const std::vector<int16_t> &samples, uint16_t channels, uint32_t rate) {
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    const uint16_t blockAlign = static_cast<uint16_t>(channels * 2);
    BinWriter w;
    w.Bytes("RIFF", 4);
    // The RIFF size leaves out the tag and the size field themselves: 44 header bytes less 8 is
    // 36.
    w.U32(bytes + 36);
    w.Bytes("WAVEfmt ", 8);
    w.U32(16);
    w.U16(1);
    w.U16(channels);
    w.U32(rate);
    w.U32(rate * blockAlign);
    w.U16(blockAlign);
    w.U16(16);
    w.Bytes("data", 4);
    w.U32(bytes);
    for (int16_t s : samples)
        w.I16(s);
    return w.Take();
}

// Works in whole numbers: 176400 bytes of 44100 Hz stereo are 44100 frames, divided by 441 gives
// 100. Rates below 100 would make that divisor 0, so they return 0, as do 0 channels.
int32_t WavLengthHundredths(uint32_t sampleBytes, uint16_t channels, uint32_t rate) {
    const uint32_t blockAlign = channels * 2u;
    return rate < 100 || blockAlign == 0 ? 0 : static_cast<int32_t>(sampleBytes / blockAlign / (rate / 100));
}

namespace {

// Copies at once, because the page points into buffers of the stream that later calls may reuse.
void AppendPage(const ogg_page &page, std::vector<uint8_t> &out) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

// `out` stays empty on failure, which means 0 channels or settings the encoder refuses.
bool BuildOggVorbis(const std::vector<float> &samples, uint16_t channels, uint32_t rate, float quality,
                    uint32_t serial, std::vector<uint8_t> &out) {
    out.clear();
    if (channels == 0)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, static_cast<long>(rate), quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));

    ogg_packet identification, commentHeader, setup;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &commentHeader, &setup);
    ogg_page page;
    // The identification header alone on the first page, the other two on the pages after it.
    ogg_stream_packetin(&stream, &identification);
    // Flushing forces out a page that isn't full, so the audio packets begin on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(page, out);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &setup);
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(page, out);

    // Samples left over after the last complete frame are ignored.
    const size_t frames = samples.size() / channels;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // Reaches 0 once all frames are handed over, or straight away for empty input. Reporting 0
        // samples tells the encoder that the stream ends, and the loops below then drain what it
        // still holds.
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float **buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (uint16_t c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                // Gives out a page only when enough data has gathered; the flush after the main
                // loop collects the rest.
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(page, out);
                    ended = ended || ogg_page_eos(&page) != 0;
                }
            }
        }
        // Ends the loop even if no end-of-stream page has come out yet.
        if (n == 0)
            ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(page, out);

    // The block and the encoder state go before `info`, which the encoder state still refers to.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

namespace {
bool Fail(std::string *error, const std::string &message) {
    if (error != nullptr)
        *error = message;
    return false;
}
} // namespace

bool BuildSoundPak(const std::vector<SoundPakEntry> &entries, std::vector<uint8_t> &out, std::string *error) {
    out.clear();
    if (entries.empty())
        return Fail(error, "a sound archive needs at least one entry");
    // Eight bytes of tag and count, then 64 per entry, so the body of a single entry starts at 72.
    // The 64 must match the fields written in the loop: 24 bytes of numbers, 24 of name, 16 of
    // numbers.
    uint64_t offset = 8 + 64 * static_cast<uint64_t>(entries.size());
    BinWriter w;
    w.Bytes("pak ", 4);
    w.I32(static_cast<int32_t>(entries.size()));
    for (const SoundPakEntry &e : entries) {
        if (e.Name.size() > 23)
            return Fail(error, "sound name longer than 23 characters: \"" + e.Name + "\"");
        const bool wav = e.Format == SoundPakWav;
        // The size test comes first so that both comparisons stay within the body. The "data" tag
        // must be at 36, as the sizes below assume a header of exactly 44 bytes.
        if (wav && (e.Body.size() < 44 || std::memcmp(e.Body.data(), "RIFF", 4) != 0 ||
                    std::memcmp(e.Body.data() + 36, "data", 4) != 0))
            return Fail(error, "not a canonical WAV image: \"" + e.Name + "\"");
        if (offset + e.Body.size() > UINT32_MAX)
            return Fail(error, "sound archive too large");
        w.U32(0);                                                   // image slot
        w.U32(wav ? 44 : 0);                                        // header size
        w.U32(0);                                                   // samples slot
        w.U32(wav ? static_cast<uint32_t>(e.Body.size() - 44) : 0); // sample bytes
        w.I32(e.Format);
        w.I32(e.Group);
        w.U8(static_cast<uint8_t>(e.Name.size()));
        // The name field always takes 23 bytes, zero-filled after the name, which keeps entries at
        // a fixed size.
        std::vector<uint8_t> name(23, 0);
        std::copy(e.Name.begin(), e.Name.end(), name.begin());
        w.Bytes(name.data(), name.size());
        w.U32(wav ? 0 : static_cast<uint32_t>(e.Body.size())); // size of an Ogg body
        w.I32(e.Length);
        // Points at the start of the stored body, which for a WAV is its header and not its first
        // sample.
        w.U32(static_cast<uint32_t>(offset));
        w.I32(0); // id, given when loading
        offset += e.Body.size();
    }
    for (const SoundPakEntry &e : entries)
        w.Bytes(e.Body.data(), e.Body.size());
    out = w.Take();
    return true;
}

bool WriteSoundPak(const std::string &path, const std::vector<SoundPakEntry> &entries, std::string *error) {
    std::vector<uint8_t> pak;
    if (!BuildSoundPak(entries, pak, error))
        return false;
    if (!WriteFileAtomic(path, pak.data(), pak.size()))
        return Fail(error, "cannot write " + path);
    return true;
}
