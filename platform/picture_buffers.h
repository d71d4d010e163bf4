// Picture memory for the video decoder that outlives one decoder. Every opened video used to get its
// pictures from fresh zero-filled blocks, paid for afresh by every file (and, for large pictures, by
// mapping and unmapping the pages each time); a decoder given these buffers takes its blocks from a
// process-wide store, zero-filled as new ones, and the store keeps them for the next decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

extern "C" {
struct AVBufferPool;
struct AVCodecContext;
struct AVFrame;
}

// Blocks of memory kept for reuse, up to a bound in total bytes. Any thread may take and give back.
class BlockStore {
public:
    explicit BlockStore(size_t maxBytes) : maxBytes_(maxBytes) {}
    ~BlockStore();
    BlockStore(const BlockStore &) = delete;
    BlockStore &operator=(const BlockStore &) = delete;

    // A block of `size` bytes, every byte zero, aligned as av_malloc aligns; nullptr when out of memory.
    uint8_t *Take(size_t size);
    // Gives a block from Take back; beyond the bound, the blocks given back longest ago are freed.
    void GiveBack(uint8_t *block, size_t size);
    size_t BytesKept() const;
    size_t BlocksKept() const;

    // The store the video readers share: their decoded pictures and the pictures they show.
    static BlockStore &Pictures();

private:
    struct Block {
        uint8_t *data;
        size_t size;
    };
    mutable std::mutex mutex_;
    // Oldest first.
    std::vector<Block> blocks_;
    size_t bytes_ = 0;
    const size_t maxBytes_;
};

// The picture buffers of one video decoder: set with Attach before the decoder is opened, and kept
// until the decoder has been freed (pictures it gave out may outlive both).
class PictureBuffers {
public:
    explicit PictureBuffers(BlockStore &store = BlockStore::Pictures()) : store_(store) {}
    ~PictureBuffers();
    PictureBuffers(const PictureBuffers &) = delete;
    PictureBuffers &operator=(const PictureBuffers &) = delete;

    void Attach(AVCodecContext *decoder);

private:
    static int GetBuffer(AVCodecContext *decoder, AVFrame *frame, int flags);
    // Makes the pools for pictures of the frame's format and size; false for a format left to FFmpeg.
    bool Prepare(AVCodecContext *decoder, const AVFrame *frame);
    void Release();

    BlockStore &store_;
    int format_ = -1, width_ = 0, height_ = 0;
    int linesize_[4] = {};
    AVBufferPool *pools_[4] = {};
};
