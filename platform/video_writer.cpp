/*
 * Encodes RGB pictures and 16-bit sound with FFmpeg and muxes both into a byte vector in memory.
 * Open builds the encoders and the muxer in a local Impl and stores it in impl_ only once the
 * header is written, so after a failed Open, AddPicture, AddSound and Finish return false.
 * AddPicture and AddSound turn their input into frames stamped by running counters, and Encode
 * takes each frame through its codec to the shared muxer. Finish drains the encoders, writes the
 * trailer, moves the bytes out and closes the writer, so another video needs a new Open.
 */
#include "platform/video_writer.h"

#include "platform/ffmpeg_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstring>

namespace {

// The muxer writes into a growing byte vector; it never seeks an MPEG program stream, but may ask.
struct MemoryOut {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

int WriteOut(void *opaque, uint8_t *buf, int size) {
    auto *out = static_cast<MemoryOut *>(opaque);
    if (size <= 0)
        return 0;
    // Writes overwrite from pos and grow the vector only for what passes its end: with 100 bytes
    // held and pos at 90, a 20-byte write makes it 110 long.
    if (out->bytes.size() < out->pos + static_cast<size_t>(size))
        out->bytes.resize(out->pos + static_cast<size_t>(size));
    std::memcpy(out->bytes.data() + out->pos, buf, static_cast<size_t>(size));
    out->pos += static_cast<size_t>(size);
    return size;
}

int64_t SeekOut(void *opaque, int64_t offset, int whence) {
    auto *out = static_cast<MemoryOut *>(opaque);
    const int64_t target =
        AvSeekTarget(static_cast<int64_t>(out->pos), static_cast<int64_t>(out->bytes.size()), offset, whence);
    // AVSEEK_SIZE asks for the length instead of a move, so pos stays; AVSEEK_FORCE is a mere flag
    // and is masked off before the comparison. A negative target also leaves pos alone.
    if (target >= 0 && (whence & ~AVSEEK_FORCE) != AVSEEK_SIZE)
        out->pos = static_cast<size_t>(target);
    return target;
}

uint8_t Clamp8(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

// Owns the FFmpeg objects of one video. The I/O context keeps a pointer to `out`, so an Impl must
// stay at one address; moving the unique_ptr that holds it is fine.
struct VideoWriter::Impl {
    VideoWriterSettings settings;
    MemoryOut out;
    AVFormatContext *format = nullptr;
    AVIOContext *io = nullptr;
    AVCodecContext *video = nullptr;
    AVCodecContext *sound = nullptr;
    // Both streams belong to `format` and are freed with it, so the destructor does not touch
    // them.
    AVStream *videoStream = nullptr;
    AVStream *soundStream = nullptr;
    AVFrame *picture = nullptr;
    AVFrame *soundFrame = nullptr;
    AVPacket *packet = nullptr;
    // Timestamp of the next picture, in ticks of one picture each.
    int64_t pictureCount = 0;
    // Timestamp of the next sound frame, counted in samples per channel.
    int64_t soundSamplesSent = 0;
    std::vector<int16_t> pendingSound; // interleaved samples not yet a whole encoder frame

    // Also runs when Open gives up halfway, so any of these pointers may still be null.
    ~Impl() {
        av_packet_free(&packet);
        av_frame_free(&picture);
        av_frame_free(&soundFrame);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        if (format != nullptr)
            avformat_free_context(format);
        if (io != nullptr) {
            // The buffer is freed through io->buffer because libavformat may have replaced the one
            // Open allocated, and avio_context_free does not free it.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // Sends one frame (or none, to drain) to an encoder and writes every packet it gives back.
    bool Encode(AVCodecContext *codec, AVStream *stream, AVFrame *frame, std::string &error) {
        int rc = avcodec_send_frame(codec, frame);
        if (rc < 0) {
            error = "encoding failed: " + AvErrorText(rc);
            return false;
        }
        // One frame may yield no packet or several. The loop ends with EAGAIN when the encoder
        // wants another frame, or with AVERROR_EOF once it is drained; other codes are failures.
        while ((rc = avcodec_receive_packet(codec, packet)) == 0) {
            // The muxer may choose its own tick when the header is written, so times are converted
            // here: picture 1 at 25 a second becomes 3600 in a stream of 1/90000 second ticks.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            rc = av_interleaved_write_frame(format, packet);
            if (rc < 0) {
                error = "writing failed: " + AvErrorText(rc);
                return false;
            }
        }
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) {
            error = "encoding failed: " + AvErrorText(rc);
            return false;
        }
        return true;
    }

    // `samples` must hold a whole encoder frame, nb_samples for each channel; nothing here checks
    // it.
    bool EncodeSoundFrame(const int16_t *samples, std::string &error) {
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // a buffer of its own before it is overwritten.
        if (av_frame_make_writable(soundFrame) < 0) {
            error = "out of memory";
            return false;
        }
        std::memcpy(soundFrame->data[0], samples,
                    static_cast<size_t>(soundFrame->nb_samples) * settings.SoundChannels * sizeof(int16_t));
        soundFrame->pts = soundSamplesSent;
        soundSamplesSent += soundFrame->nb_samples;
        return Encode(sound, soundStream, soundFrame, error);
    }
};

VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

bool VideoWriter::Open(const VideoWriterSettings &s) {
    // Drops a video still in progress, even if the new settings are then refused.
    impl_.reset();
    error_.clear();
    // Width and height must be even because each colour sample covers 2 x 2 pixels. The channel
    // count is checked even for a video without sound. The frame rate is only held to a range
    // here; the encoder judges the exact rate when it opens.
    if (s.Width < 16 || s.Height < 16 || s.Width > 4095 || s.Height > 4095 || s.Width % 2 || s.Height % 2 ||
        s.FramesPerSecond < 24 || s.FramesPerSecond > 60 || s.Quality < 2 || s.Quality > 31 ||
        s.KeyFrameEvery < 1 ||
        (s.SoundRate != 0 && s.SoundRate != 32000 && s.SoundRate != 44100 && s.SoundRate != 48000) ||
        s.SoundChannels < 1 || s.SoundChannels > 2) {
        error_ = "unsupported video settings";
        return false;
    }
    // This level is global to libavutil, so it silences FFmpeg's log for the whole process.
    av_log_set_level(AV_LOG_QUIET);
    auto impl = std::make_unique<Impl>();
    impl->settings = s;
    Impl &w = *impl;

    const AVOutputFormat *mpeg = av_guess_format("mpeg", nullptr, nullptr);
    const AVCodec *videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    // The fixed-point encoder gives the same bytes on every processor.
    const AVCodec *soundCodec = avcodec_find_encoder_by_name("mp2fixed");
    if (soundCodec == nullptr)
        soundCodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (mpeg == nullptr || videoCodec == nullptr || (s.SoundRate != 0 && soundCodec == nullptr)) {
        error_ = "the MPEG program stream writer or an MPEG encoder is missing";
        return false;
    }
    if (avformat_alloc_output_context2(&w.format, mpeg, nullptr, nullptr) < 0 || w.format == nullptr) {
        error_ = "out of memory";
        return false;
    }
    w.format->flags |= AVFMT_FLAG_BITEXACT;
    // The buffer must come from av_malloc, since libavformat may free or reallocate it.
    auto *ioBuffer = static_cast<unsigned char *>(av_malloc(AvIoBufferSize));
    w.io = ioBuffer == nullptr
               ? nullptr
               : avio_alloc_context(ioBuffer, AvIoBufferSize, 1, &w.out, nullptr, &WriteOut, &SeekOut);
    if (w.io == nullptr) {
        av_free(ioBuffer);
        error_ = "out of memory";
        return false;
    }
    w.format->pb = w.io;
    // Tells libavformat that `pb` is the caller's, so that it does not close it; ~Impl frees it.
    w.format->flags |= AVFMT_FLAG_CUSTOM_IO;

    w.video = avcodec_alloc_context3(videoCodec);
    w.packet = av_packet_alloc();
    w.picture = av_frame_alloc();
    if (w.video == nullptr || w.packet == nullptr || w.picture == nullptr) {
        error_ = "out of memory";
        return false;
    }
    w.video->width = s.Width;
    w.video->height = s.Height;
    // One tick is one picture, which is why AddPicture can use a plain count as the timestamp.
    w.video->time_base = AVRational{1, s.FramesPerSecond};
    w.video->framerate = AVRational{s.FramesPerSecond, 1};
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    w.video->gop_size = s.KeyFrameEvery;
    w.video->max_b_frames = 0;
    w.video->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    // With AV_CODEC_FLAG_QSCALE the encoder takes its fixed quantiser from here, in lambda units:
    // FF_QP2LAMBDA is 118, so quality 5 becomes 590.
    w.video->global_quality = FF_QP2LAMBDA * s.Quality;
    w.video->thread_count = 1;
    w.video->dct_algo = FF_DCT_INT;
    w.video->idct_algo = FF_IDCT_SIMPLE;
    // The program stream's multiplexer schedules its packets by the streams' rates; a fixed quantiser
    // gives the pictures none of their own, so they declare a generous one (the sound then comes in
    // step with them instead of after them).
    w.video->bit_rate = 1500000;
    // Counted in bits, hence the 8: 224 KiB.
    w.video->rc_buffer_size = 224 * 1024 * 8;
    w.video->rc_max_rate = 4000000;
    int rc = avcodec_open2(w.video, videoCodec, nullptr);
    if (rc < 0) {
        error_ = "cannot open the MPEG-1 encoder: " + AvErrorText(rc);
        return false;
    }
    w.videoStream = avformat_new_stream(w.format, nullptr);
    // Copied after avcodec_open2, so that the stream also gets what the encoder filled in while
    // opening.
    if (w.videoStream == nullptr || avcodec_parameters_from_context(w.videoStream->codecpar, w.video) < 0) {
        error_ = "out of memory";
        return false;
    }
    w.videoStream->time_base = w.video->time_base;
    // av_frame_get_buffer sizes the planes from format, width and height, so these come first.
    w.picture->format = AV_PIX_FMT_YUV420P;
    w.picture->width = s.Width;
    w.picture->height = s.Height;
    if (av_frame_get_buffer(w.picture, 0) < 0) {
        error_ = "out of memory";
        return false;
    }

    // Without sound, w.sound stays null; AddSound and Finish test that pointer.
    if (s.SoundRate != 0) {
        w.sound = avcodec_alloc_context3(soundCodec);
        w.soundFrame = av_frame_alloc();
        if (w.sound == nullptr || w.soundFrame == nullptr) {
            error_ = "out of memory";
            return false;
        }
        w.sound->sample_fmt = AV_SAMPLE_FMT_S16;
        w.sound->sample_rate = s.SoundRate;
        av_channel_layout_default(&w.sound->ch_layout, s.SoundChannels);
        w.sound->bit_rate = s.SoundBitRate;
        w.sound->time_base = AVRational{1, s.SoundRate};
        w.sound->flags |= AV_CODEC_FLAG_BITEXACT;
        w.sound->thread_count = 1;
        rc = avcodec_open2(w.sound, soundCodec, nullptr);
        if (rc < 0) {
            error_ = "cannot open the MPEG audio encoder: " + AvErrorText(rc);
            return false;
        }
        w.soundStream = avformat_new_stream(w.format, nullptr);
        if (w.soundStream == nullptr ||
            avcodec_parameters_from_context(w.soundStream->codecpar, w.sound) < 0) {
            error_ = "out of memory";
            return false;
        }
        w.soundStream->time_base = w.sound->time_base;
        w.soundFrame->format = AV_SAMPLE_FMT_S16;
        w.soundFrame->sample_rate = s.SoundRate;
        // The encoder sets frame_size when it opens, so the sound frame can be sized only now.
        w.soundFrame->nb_samples = w.sound->frame_size;
        if (av_channel_layout_copy(&w.soundFrame->ch_layout, &w.sound->ch_layout) < 0 ||
            av_frame_get_buffer(w.soundFrame, 0) < 0) {
            error_ = "out of memory";
            return false;
        }
    }

    // Both streams must exist by now, as the header fixes the set of streams. This call may also
    // change their time_base, which Encode reads afresh for each packet.
    rc = avformat_write_header(w.format, nullptr);
    if (rc < 0) {
        error_ = "cannot start the program stream: " + AvErrorText(rc);
        return false;
    }
    impl_ = std::move(impl);
    return true;
}

bool VideoWriter::AddPicture(const uint8_t *rgb) {
    if (!impl_ || rgb == nullptr)
        return false;
    Impl &w = *impl_;
    if (av_frame_make_writable(w.picture) < 0) {
        error_ = "out of memory";
        return false;
    }
    // Studio-range BT.601 in integers; the colour of each 2 x 2 block is the mean of its four pixels.
    const int width = w.settings.Width, height = w.settings.Height;
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = rgb + static_cast<size_t>(y) * width * 3;
        // Rows of the frame may be padded, so they are stepped by linesize, while the rows of
        // `rgb` are packed at width * 3 bytes.
        uint8_t *luma = w.picture->data[0] + static_cast<ptrdiff_t>(y) * w.picture->linesize[0];
        for (int x = 0; x < width; ++x) {
            const int r = row[x * 3], g = row[x * 3 + 1], b = row[x * 3 + 2];
            // The weights add up to 220: white gives (220 * 255 + 128) >> 8 = 219, plus 16 is 235,
            // and black gives 16.
            luma[x] = Clamp8(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    for (int y = 0; y < height / 2; ++y) {
        uint8_t *cb = w.picture->data[1] + static_cast<ptrdiff_t>(y) * w.picture->linesize[1];
        uint8_t *cr = w.picture->data[2] + static_cast<ptrdiff_t>(y) * w.picture->linesize[2];
        for (int x = 0; x < width / 2; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const uint8_t *p = rgb + (static_cast<size_t>(y * 2 + dy) * width + x * 2 + dx) * 3;
                    r += p[0];
                    g += p[1];
                    b += p[2];
                }
            // Adding 2 rounds to the nearest: a sum of 43 gives 45 / 4 = 11, not 10.
            r = (r + 2) / 4;
            g = (g + 2) / 4;
            b = (b + 2) / 4;
            // The weights of each colour formula add up to 0, so any grey gives 128; pure blue
            // gives 112 + 128 = 240 here.
            cb[x] = Clamp8(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            cr[x] = Clamp8(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
    }
    w.picture->pts = w.pictureCount++;
    return w.Encode(w.video, w.videoStream, w.picture, error_);
}

bool VideoWriter::AddSound(const int16_t *samples, size_t frames) {
    if (!impl_ || !impl_->sound)
        return false;
    Impl &w = *impl_;
    const size_t channels = static_cast<size_t>(w.settings.SoundChannels);
    w.pendingSound.insert(w.pendingSound.end(), samples, samples + frames * channels);
    const size_t chunk = static_cast<size_t>(w.sound->frame_size) * channels;
    size_t used = 0;
    // Whole frames are sent and the rest waits for the next call. With mono frames of 1152
    // samples, 3000 waiting samples make two frames, `used` ends at 2304 and 696 stay. Erasing
    // once after the loop avoids shifting the vector for each frame.
    while (w.pendingSound.size() - used >= chunk) {
        if (!w.EncodeSoundFrame(w.pendingSound.data() + used, error_))
            return false;
        used += chunk;
    }
    w.pendingSound.erase(w.pendingSound.begin(), w.pendingSound.begin() + static_cast<ptrdiff_t>(used));
    return true;
}

bool VideoWriter::Finish(std::vector<uint8_t> &bytes) {
    if (!impl_)
        return false;
    Impl &w = *impl_;
    bool ok = true;
    if (w.sound) {
        if (!w.pendingSound.empty()) {
            // After a successful AddSound less than one frame is waiting, so this only appends
            // zeros: 696 mono samples grow to 1152.
            w.pendingSound.resize(static_cast<size_t>(w.sound->frame_size) * w.settings.SoundChannels, 0);
            ok = w.EncodeSoundFrame(w.pendingSound.data(), error_);
            w.pendingSound.clear();
        }
        // A null frame tells the encoder that no more input comes, so Encode collects the packets
        // it still holds. This must precede the trailer.
        ok = ok && w.Encode(w.sound, w.soundStream, nullptr, error_);
    }
    ok = ok && w.Encode(w.video, w.videoStream, nullptr, error_);
    if (ok) {
        const int rc = av_write_trailer(w.format);
        if (rc < 0) {
            error_ = "cannot end the program stream: " + AvErrorText(rc);
            ok = false;
        }
    }
    if (ok) {
        // The last bytes may still sit in the I/O buffer; flushing sends them through WriteOut
        // before the vector is moved away.
        avio_flush(w.io);
        bytes = std::move(w.out.bytes);
    }
    // The writer closes on failure too, leaving `bytes` untouched; error_ lies outside Impl and
    // keeps the reason.
    impl_.reset();
    return ok;
}
