// Page buffers of the atlases, all zero when made. A page may be large (up to 64 MB) and hold little:
// a large one is mapped straight from the system, so it costs what is drawn on it rather than its size,
// and making and freeing it never goes over its bytes (a vector would construct and destroy each byte,
// and a checked build's heap would mark each byte on making and freeing). The few bytes past its end up
// to the next whole page, and one page before its start, are marked unreadable for the address checker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

class TPageBuffer {
public:
    TPageBuffer() = default;
    // `size` bytes, all zero.
    explicit TPageBuffer(size_t size);
    ~TPageBuffer() { Release(); }
    TPageBuffer(TPageBuffer &&other) noexcept { swap(other); }
    TPageBuffer &operator=(TPageBuffer &&other) noexcept {
        TPageBuffer gone(std::move(other));
        swap(gone);
        return *this;
    }
    TPageBuffer(const TPageBuffer &) = delete;
    TPageBuffer &operator=(const TPageBuffer &) = delete;

    uint8_t *data() { return bytes_; }
    const uint8_t *data() const { return bytes_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t &operator[](size_t i) { return bytes_[i]; }
    uint8_t operator[](size_t i) const { return bytes_[i]; }
    uint8_t *begin() { return bytes_; }
    uint8_t *end() { return bytes_ + size_; }
    const uint8_t *begin() const { return bytes_; }
    const uint8_t *end() const { return bytes_ + size_; }
    void swap(TPageBuffer &other) noexcept {
        std::swap(bytes_, other.bytes_);
        std::swap(size_, other.size_);
        std::swap(mapped_, other.mapped_);
    }

    // Buffers of at least this many bytes are mapped; smaller ones come from the heap.
    static constexpr size_t MappedFrom = size_t{1} << 20;

private:
    void Release() noexcept;

    uint8_t *bytes_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0; // the length of the mapping, 0 for a heap block
};
