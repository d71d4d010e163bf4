/*
 * Runs a table of points through packing and back, checking the exact three bytes as well as the
 * clamped coordinates that return.
 */
#include <gtest/gtest.h>

#include "net/packed_position.h"

namespace {

TEST(PackedPosition, PointsPackIntoTwelveBitsEachAndComeBackClamped) {
    struct Case {
        int16_t x, y;
        PackedPosition packed;
        int16_t backX, backY;
    };
    // Each coordinate is stored plus 300, so -300..3795 fills 0..4095: 1234 becomes 0x5FE and 56
    // becomes 0x164, with both high nibbles sharing the middle byte (0x51), x's on top.
    const Case cases[] = {
        {0, 0, {0x2C, 0x11, 0x2C}, 0, 0},
        {-300, -300, {0, 0, 0}, -300, -300},
        {3795, 3795, {0xFF, 0xFF, 0xFF}, 3795, 3795},
        {5000, -400, {0xFF, 0xF0, 0x00}, 3795, -300},
        {1234, 56, {0xFE, 0x51, 0x64}, 1234, 56},
        {-32768, 32767, {0x00, 0x0F, 0xFF}, -300, 3795},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        PackedPosition p{};
        PackPosition(c.x, c.y, p);
        EXPECT_EQ(c.packed, p);
        int16_t x = 0, y = 0;
        UnpackPosition(p, x, y);
        EXPECT_EQ(c.backX, x);
        EXPECT_EQ(c.backY, y);
    }
}

} // namespace
