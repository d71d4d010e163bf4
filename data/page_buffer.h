// Page buffers of the atlases: their memory comes zeroed from calloc, which takes large blocks straight
// from the system untouched, so a large page costs what is drawn on it rather than its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

template <class T> struct TZeroedAllocator {
    using value_type = T;
    TZeroedAllocator() = default;
    template <class U> TZeroedAllocator(const TZeroedAllocator<U> &) {}
    T *allocate(size_t n) {
        void *p = std::calloc(n, sizeof(T));
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }
    void deallocate(T *p, size_t) { std::free(p); }
    // A new element is already zero. Only a buffer made at its full size is all zero: one shrunk and
    // grown again keeps what it held.
    template <class U> void construct(U *) noexcept {}
    template <class U, class... A> void construct(U *p, A &&...a) {
        ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
    }
    template <class U> bool operator==(const TZeroedAllocator<U> &) const { return true; }
};

using TPageBuffer = std::vector<uint8_t, TZeroedAllocator<uint8_t>>;
