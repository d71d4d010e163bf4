// The intro's subtitle sets, row by row: each shows from its first hundredth to its last, both included,
// and not a hundredth before or after (no row touches the next).
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "media/video.h"

TEST(IntroSubtitles, EveryRowShowsExactlyFromItsFirstToItsLastHundredth) {
    // Set, from, to and the pictures of the three lines, as the intro's script gives them.
    const TSubtitleSet rows[] = {
        {1, 100, 400, 1, 0, 0},      {2, 500, 1550, 2, 3, 0},    {3, 1600, 2800, 4, 5, 6},
        {4, 2850, 3750, 7, 8, 0},    {5, 3800, 4850, 9, 10, 11}, {6, 4900, 5850, 12, 13, 0},
        {7, 5900, 6750, 14, 15, 0},  {8, 6800, 7500, 16, 17, 0}, {9, 7550, 8400, 18, 19, 0},
        {10, 8500, 9350, 20, 21, 0}, {11, 9400, 9750, 22, 0, 0},
    };
    ASSERT_EQ(std::size(rows), static_cast<size_t>(SubtitleSetCount));
    auto expectNone = [](int32_t t) {
        const TSubtitleSet s = SubtitleSetAt(t);
        EXPECT_EQ(s.Set, 0) << t;
        EXPECT_EQ(s.Line1, 0) << t;
        EXPECT_EQ(s.Line2, 0) << t;
        EXPECT_EQ(s.Line3, 0) << t;
    };
    for (const TSubtitleSet &row : rows) {
        SCOPED_TRACE("set " + std::to_string(row.Set));
        expectNone(row.From - 1);
        for (int32_t t : {row.From, row.To}) {
            const TSubtitleSet s = SubtitleSetAt(t);
            EXPECT_EQ(s.Set, row.Set) << t;
            EXPECT_EQ(s.Line1, row.Line1) << t;
            EXPECT_EQ(s.Line2, row.Line2) << t;
            EXPECT_EQ(s.Line3, row.Line3) << t;
        }
        expectNone(row.To + 1);
    }
}
