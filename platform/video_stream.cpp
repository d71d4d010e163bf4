#include "platform/video_stream.h"

#include "platform/ffmpeg_support.h"
#include "platform/files.h"
#include "platform/picture_buffers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// Pictures decoded ahead of the one shown: up to this many, and up to this many pixels in all. A program
// stream may carry its sound a good half second behind the pictures of the same time, and the sound is
// decoded ahead of its time.
constexpr size_t MaxQueuedPictures = 40;
constexpr int64_t MaxQueuedPixels = 8 << 20;
// With that queue full, the pictures read on the way to the sound wanted ahead are held as they are in
// the file, up to this many bytes (seconds of a large video), and decoded as the queue has room again.
constexpr size_t MaxHeldPictureBytes = 8 << 20;
// Sound decoded but not yet taken is kept up to this many seconds; beyond it new sound is dropped.
constexpr size_t MaxBufferedSoundSeconds = 10;
// The start codes of an MPEG pack header and of a video sequence header.
constexpr int PackHeaderCode = 0xBA;
constexpr int SequenceHeaderCode = 0xB3;
// How far the streams of a file are looked for before its first picture is decoded: this many bytes,
// and this many seconds of pictures.
constexpr int64_t StreamSearchBytes = 1 << 20;
constexpr int StreamSearchSeconds = 2;
// FFmpeg's picture converter writes each row in whole runs of pixels (runs of 16 seen, room for runs of
// 64 kept): the last row of a picture whose width is no multiple of that runs past the picture, by up to
// this many bytes.
constexpr size_t ConverterOverrunBytes = 64 * 4;

// Converters from decoded pictures to RGBA kept between readers: making one costs a reader more than
// converting a few small pictures. Each is used by one reader at a time.
class ScalerStore {
public:
    // A converter last made for pictures of this size and format, or nullptr.
    SwsContext *Take(int width, int height, int format) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = idle_.size(); i-- > 0;) {
            if (idle_[i].width == width && idle_[i].height == height && idle_[i].format == format) {
                SwsContext *c = idle_[i].scaler;
                idle_.erase(idle_.begin() + static_cast<ptrdiff_t>(i));
                return c;
            }
        }
        return nullptr;
    }
    // Keeps a converter made for that size and format; the one kept longest goes beyond a few.
    void GiveBack(SwsContext *scaler, int width, int height, int format) {
        if (scaler == nullptr)
            return;
        SwsContext *dropped = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            idle_.push_back({scaler, width, height, format});
            if (idle_.size() > MaxKept) {
                dropped = idle_.front().scaler;
                idle_.erase(idle_.begin());
            }
        }
        sws_freeContext(dropped);
    }
    static ScalerStore &Shared() {
        // Never freed: readers may be destroyed while the program ends.
        static ScalerStore *store = new ScalerStore;
        return *store;
    }

private:
    static constexpr size_t MaxKept = 4;
    struct Idle {
        SwsContext *scaler;
        int width, height, format;
    };
    std::mutex mutex_;
    std::vector<Idle> idle_;
};

bool IsMpegPicture(AVCodecID id) {
    return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO;
}
bool IsMpegSound(AVCodecID id) {
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

} // namespace

struct VideoStream::Impl {
    // The source: a file or bytes in memory.
    std::FILE *file = nullptr;
    std::vector<uint8_t> memory;
    size_t memoryPos = 0;

    // The memory of the decoded pictures: declared before the decoder, so it is let go after it.
    PictureBuffers pictureBuffers;
    AVIOContext *io = nullptr;
    AVFormatContext *format = nullptr;
    AVCodecContext *video = nullptr;
    AVCodecContext *sound = nullptr;
    SwsContext *scaler = nullptr;
    // The picture format the scaler was made for.
    int scalerFormat = -1;
    SwrContext *resampler = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    int videoIndex = -1;
    int soundIndex = -1;
    int width = 0, height = 0;
    // Pictures a second, as a fraction: the time of picture n is n x FrameDen / FrameNum, exactly as
    // the caller's own times in whole milliseconds or pictures divide out.
    int64_t frameNum = 25;
    int64_t frameDen = 1;

    // The sound format the resampler was made for; frames in another are dropped.
    int soundInRate = 0;
    int soundInFormat = -1;
    AVChannelLayout soundInLayout{};

    struct QueuedPicture {
        int64_t number;
        AVFrame *frame;
    };
    std::deque<QueuedPicture> queue;
    // Packets read while the streams were looked for, decoded before any other.
    std::deque<AVPacket *> pending;
    // Picture packets read while the queue of pictures was full, decoded before any picture read later.
    std::deque<AVPacket *> held;
    size_t heldBytes = 0;
    // The picture size and the frame rate code of the first sequence header; 0 before one is read.
    int headerWidth = 0, headerHeight = 0, headerRateCode = 0;
    int64_t picturesDecoded = 0;
    int64_t current = -1;
    // The picture shown, made with the first one (a file that shows none never needs it), black at first:
    // the converter leaves the last few pixels of some rows of some widths unwritten. Its overrun of the
    // last row lands in room of its own after the picture. Its memory comes from the picture store and
    // goes back there with the reader: a large picture no longer costs fresh pages for every file.
    uint8_t *rgba = nullptr;
    size_t rgbaBytes = 0;
    std::vector<int16_t> soundOut;
    // Where the resampler writes before the sound is added to soundOut.
    std::vector<int16_t> soundScratch;
    // Emptied picture frames kept for the next pictures.
    std::vector<AVFrame *> spareFrames;
    int64_t soundFramesDecoded = 0;
    bool readEnded = false;
    bool drained = false;
    // The latest time a picture was asked for.
    double shownAt = -1.0;

    ~Impl() {
        for (QueuedPicture &q : queue)
            av_frame_free(&q.frame);
        for (AVPacket *&p : pending)
            av_packet_free(&p);
        for (AVPacket *&p : held)
            av_packet_free(&p);
        for (AVFrame *&f : spareFrames)
            av_frame_free(&f);
        BlockStore::Pictures().GiveBack(rgba, rgbaBytes);
        av_channel_layout_uninit(&soundInLayout);
        swr_free(&resampler);
        ScalerStore::Shared().GiveBack(scaler, width, height, scalerFormat);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        avformat_close_input(&format);
        if (io != nullptr) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (file != nullptr)
            std::fclose(file);
    }

    static int Read(void *opaque, uint8_t *buf, int size) {
        auto *s = static_cast<Impl *>(opaque);
        if (size <= 0)
            return 0;
        size_t got = 0;
        if (s->file != nullptr) {
            got = std::fread(buf, 1, static_cast<size_t>(size), s->file);
        } else {
            got = std::min(static_cast<size_t>(size), s->memory.size() - s->memoryPos);
            if (got > 0)
                std::memcpy(buf, s->memory.data() + s->memoryPos, got);
            s->memoryPos += got;
        }
        return got == 0 ? AVERROR_EOF : static_cast<int>(got);
    }

    static int64_t Seek(void *opaque, int64_t offset, int whence) {
        auto *s = static_cast<Impl *>(opaque);
        int64_t size = static_cast<int64_t>(s->memory.size()), pos = static_cast<int64_t>(s->memoryPos);
        if (s->file != nullptr) {
            pos = ftello(s->file);
            if (pos < 0 || fseeko(s->file, 0, SEEK_END) != 0)
                return -1;
            size = ftello(s->file);
            if (fseeko(s->file, pos, SEEK_SET) != 0)
                return -1;
        }
        const int64_t target = AvSeekTarget(pos, size, offset, whence);
        if (target < 0 || (whence & ~AVSEEK_FORCE) == AVSEEK_SIZE)
            return target;
        if (s->file != nullptr)
            return fseeko(s->file, target, SEEK_SET) == 0 ? target : -1;
        s->memoryPos = static_cast<size_t>(target);
        return target;
    }

    // The code of the MPEG start code the source begins with, -1 when it begins otherwise; the source
    // is left at its start.
    int FirstStartCode() {
        uint8_t head[4] = {};
        if (file == nullptr) {
            if (memory.size() < 4)
                return -1;
            std::memcpy(head, memory.data(), 4);
        } else {
            const bool read = std::fread(head, 1, 4, file) == 4;
            std::rewind(file);
            if (!read)
                return -1;
        }
        return head[0] == 0 && head[1] == 0 && head[2] == 1 ? head[3] : -1;
    }

    // An empty frame for a queued picture, and back again once the picture is done with.
    AVFrame *TakeFrame() {
        if (spareFrames.empty())
            return av_frame_alloc();
        AVFrame *f = spareFrames.back();
        spareFrames.pop_back();
        return f;
    }
    void GiveBack(AVFrame *&f) {
        if (f == nullptr)
            return;
        av_frame_unref(f);
        spareFrames.push_back(f);
        f = nullptr;
    }

    // Picks the first MPEG picture stream and the first MPEG sound stream the file has named so far.
    void ChooseStreams();
    // Reads packets until the picture and sound streams are known and the picture size has been read,
    // or the search has gone far enough; keeps the packets of those streams for decoding. The result of
    // the last read (0, or the error that ended reading).
    int FindStreams();
    // Looks for a sequence header in a packet of the picture stream.
    void ReadSequenceHeader(const AVPacket *p);
    // The next packet to decode: a kept one first. As av_read_frame.
    int NextPacket();

    double TimeOf(int64_t number) const {
        return static_cast<double>(number * frameDen) / static_cast<double>(frameNum);
    }
    // Decodes a picture packet (and takes the pictures it completes).
    void DecodePictures(const AVPacket *p, bool &damage);
    // Keeps the picture packet in `packet` for later (it is emptied); false when no room is left.
    void Hold();
    // Decodes the picture packet held longest.
    void DecodeHeld(bool &damage);
    // Take every picture, or every piece of sound, the decoder has ready; what cannot be taken is damage.
    void ReceivePictures(bool &damage);
    void ReceiveSound(bool &damage);
    bool SameSoundFormat(const AVFrame *f) const;
};

VideoStream::VideoStream() = default;
VideoStream::~VideoStream() = default;

bool VideoStream::OpenFile(const std::string &path) {
    auto impl = std::make_unique<Impl>();
    std::string why;
    impl->file = OpenFileToRead(path, why);
    if (impl->file == nullptr) {
        impl_.reset();
        error_ = "cannot be opened: " + why;
        return false;
    }
    return Open(std::move(impl));
}

bool VideoStream::OpenMemory(std::vector<uint8_t> bytes) {
    auto impl = std::make_unique<Impl>();
    impl->memory = std::move(bytes);
    return Open(std::move(impl));
}

namespace {

// Opens the decoder of a stream; `pictures`, when given, provides the memory of its pictures.
AVCodecContext *OpenDecoder(const AVStream *stream, PictureBuffers *pictures = nullptr) {
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr)
        return nullptr;
    AVCodecContext *c = avcodec_alloc_context3(codec);
    if (c == nullptr)
        return nullptr;
    c->thread_count = 1;
    c->max_pixels = static_cast<int64_t>(VideoStream::MaxPictureSide) * VideoStream::MaxPictureSide;
    if (pictures != nullptr)
        pictures->Attach(c);
    if (avcodec_parameters_to_context(c, stream->codecpar) < 0 || avcodec_open2(c, codec, nullptr) < 0)
        avcodec_free_context(&c);
    return c;
}

// The picture rate a sequence header's frame rate code names; 25 a second for a code that names none.
AVRational FrameRateOfCode(int code) {
    static constexpr AVRational Rates[] = {{24000, 1001}, {24, 1}, {25, 1},       {30000, 1001},
                                           {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};
    return code >= 1 && code <= 8 ? Rates[code - 1] : AVRational{25, 1};
}

} // namespace

void VideoStream::Impl::ChooseStreams() {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream *st = format->streams[i];
        if (static_cast<int>(i) == videoIndex || static_cast<int>(i) == soundIndex)
            continue;
        const AVCodecParameters *par = st->codecpar;
        if (videoIndex < 0 && par->codec_type == AVMEDIA_TYPE_VIDEO && IsMpegPicture(par->codec_id))
            videoIndex = static_cast<int>(i);
        else if (soundIndex < 0 && par->codec_type == AVMEDIA_TYPE_AUDIO && IsMpegSound(par->codec_id))
            soundIndex = static_cast<int>(i);
        else
            st->discard = AVDISCARD_ALL;
    }
}

void VideoStream::Impl::ReadSequenceHeader(const AVPacket *p) {
    for (int i = 0; i + 8 <= p->size; ++i) {
        const uint8_t *d = p->data + i;
        if (d[0] == 0 && d[1] == 0 && d[2] == 1 && d[3] == SequenceHeaderCode) {
            headerWidth = d[4] << 4 | d[5] >> 4;
            headerHeight = (d[5] & 0x0F) << 8 | d[6];
            headerRateCode = d[7] & 0x0F;
            return;
        }
    }
}

int VideoStream::Impl::FindStreams() {
    // A bare video stream names its one stream when opened; a program stream names each stream with its
    // first packet.
    const bool allNamed = (format->ctx_flags & AVFMTCTX_NOHEADER) == 0;
    int64_t bytes = 0;
    int videoPackets = 0;
    ChooseStreams();
    for (;;) {
        const bool sized = headerWidth > 0 || headerHeight > 0;
        if (videoIndex >= 0 && sized && (soundIndex >= 0 || allNamed))
            return 0;
        // Without a sound stream by then, the file has none.
        const int rate = static_cast<int>(std::ceil(av_q2d(FrameRateOfCode(headerRateCode))));
        if (bytes >= StreamSearchBytes || (sized && videoPackets >= StreamSearchSeconds * rate))
            return 0;
        AVPacket *p = av_packet_alloc();
        if (p == nullptr)
            return AVERROR(ENOMEM);
        const int rc = av_read_frame(format, p);
        if (rc < 0) {
            av_packet_free(&p);
            return rc;
        }
        bytes += p->size;
        ChooseStreams();
        if (p->stream_index == videoIndex) {
            ++videoPackets;
            if (!sized)
                ReadSequenceHeader(p);
        }
        if (p->stream_index == videoIndex || p->stream_index == soundIndex)
            pending.push_back(p);
        else
            av_packet_free(&p);
    }
}

int VideoStream::Impl::NextPacket() {
    if (pending.empty())
        return av_read_frame(format, packet);
    AVPacket *p = pending.front();
    pending.pop_front();
    av_packet_move_ref(packet, p);
    av_packet_free(&p);
    return 0;
}

bool VideoStream::Open(std::unique_ptr<Impl> impl) {
    impl_.reset();
    error_.clear();
    damaged_ = false;
    av_log_set_level(AV_LOG_QUIET);
    Impl &s = *impl;
    auto *ioBuffer = static_cast<unsigned char *>(av_malloc(AvIoBufferSize));
    s.io = ioBuffer == nullptr
               ? nullptr
               : avio_alloc_context(ioBuffer, AvIoBufferSize, 0, &s, &Impl::Read, nullptr, &Impl::Seek);
    s.format = avformat_alloc_context();
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (s.io == nullptr || s.format == nullptr || s.packet == nullptr || s.frame == nullptr) {
        if (s.io == nullptr)
            av_free(ioBuffer);
        error_ = "out of memory";
        return false;
    }
    s.format->pb = s.io;
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Only the MPEG readers and decoders, so no other format's reader ever sees the file.
    s.format->format_whitelist = av_strdup("mpeg,mpegvideo");
    s.format->codec_whitelist = av_strdup("mpeg1video,mpeg2video,mp1,mp2,mp3,mp1float,mp2float,mp3float");
    s.format->protocol_whitelist = av_strdup("none");
    s.format->probesize = StreamSearchBytes;
    // A program stream starting with a pack header, or a bare video stream starting with a sequence
    // header, goes straight to its reader; anything else is probed.
    const int startCode = s.FirstStartCode();
    const AVInputFormat *known = startCode == PackHeaderCode       ? av_find_input_format("mpeg")
                                 : startCode == SequenceHeaderCode ? av_find_input_format("mpegvideo")
                                                                   : nullptr;
    int rc = avformat_open_input(&s.format, "", known, nullptr);
    if (rc < 0) {
        error_ = "not an MPEG video (" + AvErrorText(rc) + ")";
        return false;
    }
    // The streams and the picture size are read from the packets themselves, which are then decoded
    // from the first (no packet is read or decoded twice).
    rc = s.FindStreams();
    if (rc < 0)
        EndReading(s, rc);
    if (s.videoIndex < 0) {
        error_ = "it holds no MPEG video";
        return false;
    }
    const AVStream *videoStream = s.format->streams[s.videoIndex];
    s.width = s.headerWidth;
    s.height = s.headerHeight;
    if (s.width < 1 || s.height < 1 || s.width > MaxPictureSide || s.height > MaxPictureSide) {
        error_ = "its pictures have no usable size";
        return false;
    }
    s.video = OpenDecoder(videoStream, &s.pictureBuffers);
    if (s.video == nullptr) {
        error_ = "its pictures cannot be decoded";
        return false;
    }
    const AVRational rate = FrameRateOfCode(s.headerRateCode);
    s.frameNum = rate.num;
    s.frameDen = rate.den;
    if (s.soundIndex >= 0) {
        s.sound = OpenDecoder(s.format->streams[s.soundIndex]);
        if (s.sound == nullptr) {
            s.format->streams[s.soundIndex]->discard = AVDISCARD_ALL;
            s.soundIndex = -1;
            NoteDamage("its sound cannot be decoded");
        }
    }
    impl_ = std::move(impl);
    return true;
}

void VideoStream::EndReading(Impl &s, int rc) {
    if (rc != AVERROR_EOF && !avio_feof(s.format->pb))
        NoteDamage("reading stopped: " + AvErrorText(rc));
    s.readEnded = true;
}

void VideoStream::NoteDamage(const std::string &what) {
    if (!damaged_)
        error_ = what;
    damaged_ = true;
}

int VideoStream::Width() const {
    return impl_ ? impl_->width : 0;
}
int VideoStream::Height() const {
    return impl_ ? impl_->height : 0;
}
double VideoStream::FrameSeconds() const {
    return impl_ ? impl_->TimeOf(1) : 0.0;
}
bool VideoStream::HasSound() const {
    return impl_ && impl_->sound != nullptr;
}
const uint8_t *VideoStream::Pixels() const {
    return impl_ && impl_->current >= 0 ? impl_->rgba : nullptr;
}
int64_t VideoStream::PictureNumber() const {
    return impl_ ? impl_->current : -1;
}

void VideoStream::Impl::DecodePictures(const AVPacket *p, bool &damage) {
    if (avcodec_send_packet(video, p) < 0)
        damage = true;
    ReceivePictures(damage);
}

void VideoStream::Impl::Hold() {
    AVPacket *kept = av_packet_alloc();
    if (kept == nullptr)
        return;
    av_packet_move_ref(kept, packet);
    heldBytes += static_cast<size_t>(std::max(kept->size, 0));
    held.push_back(kept);
}

void VideoStream::Impl::DecodeHeld(bool &damage) {
    AVPacket *p = held.front();
    held.pop_front();
    heldBytes -= std::min(heldBytes, static_cast<size_t>(std::max(p->size, 0)));
    DecodePictures(p, damage);
    av_packet_free(&p);
}

// Takes every picture the decoder has ready into the queue; pictures of another size are damage.
void VideoStream::Impl::ReceivePictures(bool &damage) {
    Impl &s = *this;
    while (avcodec_receive_frame(s.video, s.frame) == 0) {
        // A picture the decoder had to patch up is shown, but counts as damage.
        if (s.frame->decode_error_flags != 0 || (s.frame->flags & AV_FRAME_FLAG_CORRUPT) != 0)
            damage = true;
        if (s.frame->width != s.width || s.frame->height != s.height) {
            damage = true;
            av_frame_unref(s.frame);
            continue;
        }
        AVFrame *kept = s.TakeFrame();
        if (kept == nullptr) {
            av_frame_unref(s.frame);
            continue;
        }
        av_frame_move_ref(kept, s.frame);
        s.queue.push_back({s.picturesDecoded++, kept});
    }
}

bool VideoStream::Impl::SameSoundFormat(const AVFrame *f) const {
    const Impl &s = *this;
    return f->sample_rate == s.soundInRate && f->format == s.soundInFormat &&
           av_channel_layout_compare(&f->ch_layout, &s.soundInLayout) == 0;
}

// Turns every sound frame the decoder has ready into 16-bit stereo at the output rate.
void VideoStream::Impl::ReceiveSound(bool &damage) {
    Impl &s = *this;
    while (avcodec_receive_frame(s.sound, s.frame) == 0) {
        AVFrame *f = s.frame;
        if (s.resampler == nullptr && f->sample_rate >= 8000 && f->sample_rate <= 192000 &&
            f->ch_layout.nb_channels >= 1 && f->ch_layout.nb_channels <= 8) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&s.resampler, &stereo, AV_SAMPLE_FMT_S16, VideoStream::SoundRate,
                                    &f->ch_layout, static_cast<AVSampleFormat>(f->format), f->sample_rate, 0,
                                    nullptr) < 0 ||
                swr_init(s.resampler) < 0) {
                swr_free(&s.resampler);
            } else {
                s.soundInRate = f->sample_rate;
                s.soundInFormat = f->format;
                av_channel_layout_copy(&s.soundInLayout, &f->ch_layout);
            }
        }
        if (s.resampler == nullptr || !s.SameSoundFormat(f) || f->nb_samples <= 0) {
            damage = true;
            av_frame_unref(f);
            continue;
        }
        const int room = swr_get_out_samples(s.resampler, f->nb_samples);
        const size_t limit = static_cast<size_t>(VideoStream::SoundRate) * VideoStream::SoundChannels *
                             MaxBufferedSoundSeconds;
        if (room > 0 && s.soundOut.size() < limit) {
            const size_t need = static_cast<size_t>(room) * VideoStream::SoundChannels;
            if (s.soundScratch.size() < need)
                s.soundScratch.resize(need);
            auto *outPtr = reinterpret_cast<uint8_t *>(s.soundScratch.data());
            const int got =
                std::max(swr_convert(s.resampler, &outPtr, room,
                                     const_cast<const uint8_t **>(f->extended_data), f->nb_samples),
                         0);
            s.soundOut.insert(s.soundOut.end(), s.soundScratch.begin(),
                              s.soundScratch.begin() +
                                  static_cast<ptrdiff_t>(got) * VideoStream::SoundChannels);
            s.soundFramesDecoded += got;
        }
        av_frame_unref(f);
    }
}

void VideoStream::Decode(double seconds, double showing, bool withSound, int maxPackets) {
    if (!impl_)
        return;
    Impl &s = *impl_;
    bool damage = false;
    int packets = 0;
    while (!s.drained) {
        // A picture whose successor is due already will never be shown.
        while (s.queue.size() >= 2 && s.TimeOf(s.queue[1].number) <= showing) {
            s.GiveBack(s.queue.front().frame);
            s.queue.pop_front();
        }
        const bool picturesAhead = !s.queue.empty() && s.TimeOf(s.queue.back().number) > seconds;
        const bool soundAhead = !withSound || s.sound == nullptr ||
                                static_cast<double>(s.soundFramesDecoded) / SoundRate >= seconds;
        if (picturesAhead && soundAhead)
            break;
        const bool queueFull = s.queue.size() >= MaxQueuedPictures ||
                               static_cast<int64_t>(s.queue.size()) * s.width * s.height >= MaxQueuedPixels;
        // Sound still wanted is read on past a full queue, the pictures on the way held undecoded.
        if (queueFull && (soundAhead || s.heldBytes >= MaxHeldPictureBytes))
            break;
        const bool allRead = s.readEnded && s.pending.empty();
        if (!queueFull && !s.held.empty() && (!picturesAhead || allRead)) {
            if (packets >= maxPackets)
                break;
            ++packets;
            s.DecodeHeld(damage);
            continue;
        }
        if (allRead) {
            // The pictures held and those the decoder gives up wait for room in the queue.
            if (queueFull || !s.held.empty())
                break;
            // The decoders give up the pictures and sound they still hold.
            avcodec_send_packet(s.video, nullptr);
            s.ReceivePictures(damage);
            if (s.sound != nullptr) {
                avcodec_send_packet(s.sound, nullptr);
                s.ReceiveSound(damage);
            }
            s.drained = true;
            break;
        }
        if (packets >= maxPackets)
            break;
        ++packets;
        const int rc = s.NextPacket();
        if (rc < 0) {
            EndReading(s, rc);
            continue;
        }
        if (s.packet->stream_index == s.videoIndex) {
            if (queueFull || !s.held.empty())
                s.Hold();
            else
                s.DecodePictures(s.packet, damage);
        } else if (s.packet->stream_index == s.soundIndex) {
            if (avcodec_send_packet(s.sound, s.packet) < 0)
                damage = true;
            s.ReceiveSound(damage);
        }
        av_packet_unref(s.packet);
    }
    if (damage)
        NoteDamage("some of its pictures or sound cannot be decoded");
}

void VideoStream::DecodeUntil(double seconds, int maxPackets) {
    if (impl_)
        Decode(seconds, impl_->shownAt, true, maxPackets);
}

bool VideoStream::ShowAt(double seconds, int maxPackets) {
    if (!impl_)
        return false;
    Impl &s = *impl_;
    s.shownAt = std::max(s.shownAt, seconds);
    Decode(seconds, s.shownAt, false, maxPackets);
    AVFrame *due = nullptr;
    int64_t number = -1;
    while (!s.queue.empty() && s.TimeOf(s.queue.front().number) <= seconds) {
        s.GiveBack(due);
        due = s.queue.front().frame;
        number = s.queue.front().number;
        s.queue.pop_front();
    }
    if (due == nullptr)
        return false;
    if (s.scaler == nullptr)
        s.scaler = ScalerStore::Shared().Take(s.width, s.height, due->format);
    s.scalerFormat = due->format;
    s.scaler = sws_getCachedContext(s.scaler, s.width, s.height, static_cast<AVPixelFormat>(due->format),
                                    s.width, s.height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    bool shown = false;
    if (s.scaler != nullptr && s.rgba == nullptr) {
        s.rgbaBytes = static_cast<size_t>(s.width) * s.height * 4 + ConverterOverrunBytes;
        s.rgba = BlockStore::Pictures().Take(s.rgbaBytes);
    }
    if (s.scaler != nullptr && s.rgba != nullptr) {
        uint8_t *dst[4] = {s.rgba, nullptr, nullptr, nullptr};
        const int dstStride[4] = {s.width * 4, 0, 0, 0};
        shown = sws_scale(s.scaler, due->data, due->linesize, 0, s.height, dst, dstStride) == s.height;
    }
    s.GiveBack(due);
    if (!shown) {
        NoteDamage("a picture cannot be converted");
        return false;
    }
    s.current = number;
    return true;
}

void VideoStream::TakeSound(std::vector<int16_t> &out) {
    if (!impl_)
        return;
    std::vector<int16_t> &sound = impl_->soundOut;
    // An empty `out` trades places with the sound: nothing is copied, and the reader goes on with the
    // room `out` had (a caller that empties its vector every time lends the same memory back and forth).
    if (out.empty())
        out.swap(sound);
    else
        out.insert(out.end(), sound.begin(), sound.end());
    sound.clear();
}

bool VideoStream::EndedAt(double seconds) const {
    if (!impl_)
        return true;
    const Impl &s = *impl_;
    if (!s.drained || !s.queue.empty())
        return false;
    const double soundEnd = static_cast<double>(s.soundFramesDecoded) / SoundRate;
    return seconds >= std::max(s.TimeOf(s.picturesDecoded), soundEnd);
}
