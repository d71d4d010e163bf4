// The store of picture memory the video decoders share: a block given back comes out again for the
// same size, zero-filled, and what it keeps stays within its bound, the blocks given back longest ago
// going first.
#include "platform/picture_buffers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(PictureBuffers, ABlockGivenBackComesOutAgainForItsSizeZeroFilled) {
    BlockStore store(1000);
    uint8_t *a = store.Take(100);
    ASSERT_NE(a, nullptr);
    std::memset(a, 0xAB, 100);
    store.GiveBack(a, 100);
    EXPECT_EQ(store.BytesKept(), 100u);
    // Another size gets a block of its own.
    uint8_t *b = store.Take(64);
    EXPECT_NE(b, a);
    EXPECT_EQ(store.Take(100), a);
    EXPECT_EQ(store.BytesKept(), 0u);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 100), std::vector<uint8_t>(100, 0));
    store.GiveBack(a, 100);
    store.GiveBack(b, 64);
}

TEST(PictureBuffers, TheStoreKeepsWithinItsBoundTheBlocksGivenBackLast) {
    const struct {
        const char *Name;
        std::vector<size_t> Sizes; // given back in this order
        size_t Bytes;
        size_t Blocks;
    } cases[] = {
        {"all fit", {300, 300, 400}, 1000, 3},
        {"the oldest go", {300, 300, 300, 300}, 900, 3},
        {"one big one pushes out the rest", {100, 200, 1000}, 1000, 1},
        {"one beyond the bound is not kept", {100, 1001}, 100, 1},
    };
    for (const auto &c : cases) {
        BlockStore store(1000);
        std::vector<uint8_t *> blocks;
        for (size_t size : c.Sizes)
            blocks.push_back(store.Take(size));
        for (size_t i = 0; i < blocks.size(); ++i)
            store.GiveBack(blocks[i], c.Sizes[i]);
        EXPECT_EQ(store.BytesKept(), c.Bytes) << c.Name;
        EXPECT_EQ(store.BlocksKept(), c.Blocks) << c.Name;
        // The block given back last is kept.
        if (c.Sizes.back() <= 1000) {
            EXPECT_EQ(store.Take(c.Sizes.back()), blocks.back()) << c.Name;
            store.GiveBack(blocks.back(), c.Sizes.back());
        }
    }
}

} // namespace
