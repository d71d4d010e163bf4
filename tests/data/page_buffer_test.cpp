#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "data/page_buffer.h"

namespace {

// Heap-made and mapped buffers alike: all zero when made, every byte writable, and their bytes go with
// them when moved or swapped.
TEST(PageBuffer, SmallAndLargeBuffersStartZeroAndKeepTheirBytesWhenMoved) {
    for (size_t size : {size_t{2}, size_t{4096}, TPageBuffer::MappedFrom - 1, TPageBuffer::MappedFrom,
                        TPageBuffer::MappedFrom + 5, size_t{4096} * 1024 * 4}) {
        SCOPED_TRACE(size);
        TPageBuffer a(size);
        ASSERT_EQ(size, a.size());
        ASSERT_NE(nullptr, a.data());
        EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](uint8_t v) { return v == 0; }));
        a[0] = 7;
        a[size - 1] = 9;

        TPageBuffer b(std::move(a));
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(nullptr, a.data());
        ASSERT_EQ(size, b.size());
        EXPECT_EQ(7, b[0]);
        EXPECT_EQ(9, b[size - 1]);

        TPageBuffer c(3);
        c.swap(b);
        EXPECT_EQ(3u, b.size());
        EXPECT_EQ(9, c[size - 1]);
        b = std::move(c); // the 3-byte block is freed, the large one taken over
        EXPECT_EQ(size, b.size());
        EXPECT_EQ(7, b[0]);
    }
    TPageBuffer none(0);
    EXPECT_TRUE(none.empty());
}

} // namespace
