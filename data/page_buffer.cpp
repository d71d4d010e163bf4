#include "data/page_buffer.h"

#include <cstdlib>
#include <new>

#include <sanitizer/asan_interface.h>

#include "platform/page_memory.h"

TPageBuffer::TPageBuffer(size_t size) {
    if (size == 0)
        return;
    if (size < MappedFrom) {
        bytes_ = static_cast<uint8_t *>(std::calloc(size, 1));
        if (bytes_ == nullptr)
            throw std::bad_alloc();
        size_ = size;
        return;
    }
    // One page before the buffer and the rest of its last page are no part of it.
    const size_t page = SystemPageSize();
    const size_t length = page + (size + page - 1) / page * page;
    void *p = MapZeroPages(length);
    if (p == nullptr)
        throw std::bad_alloc();
    auto *base = static_cast<uint8_t *>(p);
    bytes_ = base + page;
    size_ = size;
    mapped_ = length;
    ASAN_POISON_MEMORY_REGION(base, page);
    ASAN_POISON_MEMORY_REGION(bytes_ + size_, length - page - size_);
}

void TPageBuffer::Release() noexcept {
    if (mapped_ == 0) {
        std::free(bytes_);
    } else {
        uint8_t *base = bytes_ - SystemPageSize();
        // The marks go with the mapping: another one made at these addresses starts readable.
        ASAN_UNPOISON_MEMORY_REGION(base, SystemPageSize());
        ASAN_UNPOISON_MEMORY_REGION(bytes_ + size_, mapped_ - SystemPageSize() - size_);
        UnmapPages(base, mapped_);
    }
    bytes_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}
