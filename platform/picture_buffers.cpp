#include "platform/picture_buffers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

#include <climits>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DUSKVORTH_ASAN_BLOCKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DUSKVORTH_ASAN_BLOCKS 1
#endif
#ifdef DUSKVORTH_ASAN_BLOCKS
#include <sanitizer/asan_interface.h>
#define KEEP_UNTOUCHED(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define MAY_TOUCH(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KEEP_UNTOUCHED(p, n) ((void)(p), (void)(n))
#define MAY_TOUCH(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Bytes every plane gets beyond its pictures, as FFmpeg's own buffers have: decoders may read a little
// past a plane's end. Enough for the widest alignment FFmpeg is built for.
constexpr size_t PlanePadding = 16 + 64 - 1;
// What the shared store keeps at most: the pictures of a few full-size videos.
constexpr size_t StoredPictureBytes = 32 << 20;

// The block size of one pool of a decoder, and where its blocks go back to.
struct PoolBlocks {
    BlockStore *store;
    size_t size;
};

void GiveBlockBack(void *opaque, uint8_t *data) {
    auto *blocks = static_cast<PoolBlocks *>(opaque);
    blocks->store->GiveBack(data, blocks->size);
}

AVBufferRef *TakeBlock(void *opaque, size_t size) {
    auto *blocks = static_cast<PoolBlocks *>(opaque);
    uint8_t *data = blocks->store->Take(size);
    if (data == nullptr)
        return nullptr;
    AVBufferRef *ref = av_buffer_create(data, size, &GiveBlockBack, opaque, 0);
    if (ref == nullptr)
        blocks->store->GiveBack(data, size);
    return ref;
}

void FreePoolBlocks(void *opaque) {
    delete static_cast<PoolBlocks *>(opaque);
}

} // namespace

BlockStore::~BlockStore() {
    for (Block &b : blocks_) {
        MAY_TOUCH(b.data, b.size);
        av_free(b.data);
    }
}

BlockStore &BlockStore::Pictures() {
    // Never freed: pictures may be given back while the program ends.
    static BlockStore *store = new BlockStore(StoredPictureBytes);
    return *store;
}

uint8_t *BlockStore::Take(size_t size) {
    uint8_t *found = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The block given back last is the likeliest still in the caches.
        for (size_t i = blocks_.size(); i-- > 0;) {
            if (blocks_[i].size == size) {
                found = blocks_[i].data;
                blocks_.erase(blocks_.begin() + static_cast<ptrdiff_t>(i));
                bytes_ -= size;
                break;
            }
        }
    }
    if (found == nullptr)
        return static_cast<uint8_t *>(av_mallocz(size));
    MAY_TOUCH(found, size);
    std::memset(found, 0, size);
    return found;
}

void BlockStore::GiveBack(uint8_t *block, size_t size) {
    if (block == nullptr)
        return;
    if (size > maxBytes_) {
        av_free(block);
        return;
    }
    KEEP_UNTOUCHED(block, size);
    std::vector<Block> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        blocks_.push_back({block, size});
        bytes_ += size;
        size_t drop = 0;
        while (bytes_ > maxBytes_) {
            bytes_ -= blocks_[drop].size;
            ++drop;
        }
        dropped.assign(blocks_.begin(), blocks_.begin() + static_cast<ptrdiff_t>(drop));
        blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<ptrdiff_t>(drop));
    }
    for (Block &b : dropped) {
        MAY_TOUCH(b.data, b.size);
        av_free(b.data);
    }
}

size_t BlockStore::BytesKept() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

size_t BlockStore::BlocksKept() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return blocks_.size();
}

PictureBuffers::~PictureBuffers() {
    Release();
}

void PictureBuffers::Attach(AVCodecContext *decoder) {
    decoder->opaque = this;
    decoder->get_buffer2 = &PictureBuffers::GetBuffer;
}

void PictureBuffers::Release() {
    // Pictures still held keep their pool until they are let go.
    for (AVBufferPool *&pool : pools_)
        av_buffer_pool_uninit(&pool);
    format_ = -1;
    width_ = height_ = 0;
}

bool PictureBuffers::Prepare(AVCodecContext *decoder, const AVFrame *frame) {
    // Hardware pictures, palettes and decoders that cannot draw into our memory keep FFmpeg's buffers.
    if ((decoder->codec->capabilities & AV_CODEC_CAP_DR1) == 0 || decoder->hw_frames_ctx != nullptr ||
        frame->format != decoder->pix_fmt || frame->width < 1 || frame->height < 1)
        return false;
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(format);
    if (desc == nullptr ||
        (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)) != 0)
        return false;
    if (frame->format == format_ && frame->width == width_ && frame->height == height_)
        return true;
    Release();
    // The layout FFmpeg's own buffers have: the size rounded up as the decoder needs, and the width
    // widened until every row length is aligned (rows of the planes keep their ratios).
    int w = frame->width, h = frame->height;
    int align[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(decoder, &w, &h, align);
    int linesize[4] = {};
    for (;;) {
        if (w < 1 || w > INT_MAX / 2 || av_image_fill_linesizes(linesize, format, w) < 0)
            return false;
        bool aligned = true;
        for (int i = 0; i < 4; ++i)
            aligned = aligned && (align[i] <= 0 || linesize[i] % align[i] == 0);
        if (aligned)
            break;
        w += w & ~(w - 1);
    }
    ptrdiff_t lines[4];
    for (int i = 0; i < 4; ++i)
        lines[i] = linesize[i];
    size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, format, h, lines) < 0)
        return false;
    for (int i = 0; i < 4; ++i) {
        linesize_[i] = linesize[i];
        if (sizes[i] == 0)
            continue;
        if (sizes[i] > INT_MAX - PlanePadding) {
            Release();
            return false;
        }
        auto *blocks = new PoolBlocks{&store_, sizes[i] + PlanePadding};
        pools_[i] = av_buffer_pool_init2(blocks->size, blocks, &TakeBlock, &FreePoolBlocks);
        if (pools_[i] == nullptr) {
            delete blocks;
            Release();
            return false;
        }
    }
    format_ = frame->format;
    width_ = frame->width;
    height_ = frame->height;
    return true;
}

int PictureBuffers::GetBuffer(AVCodecContext *decoder, AVFrame *frame, int flags) {
    auto *self = static_cast<PictureBuffers *>(decoder->opaque);
    if (self == nullptr || !self->Prepare(decoder, frame))
        return avcodec_default_get_buffer2(decoder, frame, flags);
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        if (frame->data[i] != nullptr || frame->buf[i] != nullptr)
            return AVERROR(EINVAL);
        frame->linesize[i] = 0;
    }
    for (int i = 0; i < 4 && self->pools_[i] != nullptr; ++i) {
        frame->buf[i] = av_buffer_pool_get(self->pools_[i]);
        if (frame->buf[i] == nullptr) {
            for (int k = 0; k <= i; ++k) {
                av_buffer_unref(&frame->buf[k]);
                frame->data[k] = nullptr;
                frame->linesize[k] = 0;
            }
            return AVERROR(ENOMEM);
        }
        frame->data[i] = frame->buf[i]->data;
        frame->linesize[i] = self->linesize_[i];
    }
    frame->extended_data = frame->data;
    return 0;
}
