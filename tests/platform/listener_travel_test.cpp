// The schedule of marks along the listener's path: every entry comes out once the path reaches its mark,
// the soonest first, and none before.
#include "platform/listener_travel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Travel = TListenerTravel<int32_t>;

// Many marks, near and far, some equal, taken out among new ones as the listener walks, and once made
// again from the owners' marks.
TEST(ListenerTravel, EntriesComeOutOnceTheirMarkIsReachedSoonestFirst) {
    Travel travel;
    std::vector<Travel::Entry> waiting, out;
    std::mt19937 random(7);
    double walked = 0;
    int32_t next = 0;
    for (int step = 0; step < 400; ++step) {
        const int added = static_cast<int>(random() % 6);
        for (int k = 0; k < added; ++k) {
            const uint32_t kind = random() % 4;
            const double slack = kind == 0   ? 0.0
                                 : kind == 1 ? 2.0
                                             : static_cast<double>(random() % 5000) / 10.0;
            const double at = travel.Schedule(next, slack, 1, 2, 3, 0, 0, 0, 300);
            EXPECT_GE(at, walked);
            EXPECT_LE(at, walked + slack);
            waiting.emplace_back(at, next++);
        }
        const double dx = static_cast<double>(random() % 700) / 100.0,
                     dz = static_cast<double>(random() % 300) / 100.0;
        travel.Walk(dx, 0, dz);
        walked += std::sqrt(dx * dx + dz * dz);
        if (step == 200) {
            // Made again from the owners' marks: those of even ids only.
            std::erase_if(waiting, [](const Travel::Entry &e) { return e.second % 2 != 0; });
            travel.Prune(0, [&waiting](auto &&add) {
                for (const Travel::Entry &e : waiting)
                    add(e.first, e.second);
                add(HUGE_VAL, -1); // an owner without a mark
            });
        }
        travel.TakeDue(out);
        std::vector<Travel::Entry> due;
        for (const Travel::Entry &e : waiting)
            if (e.first <= walked)
                due.push_back(e);
        std::erase_if(waiting, [walked](const Travel::Entry &e) { return e.first <= walked; });
        EXPECT_TRUE(
            std::is_sorted(out.begin(), out.end(),
                           [](const Travel::Entry &a, const Travel::Entry &b) { return a.first < b.first; }))
            << step;
        std::sort(out.begin(), out.end());
        std::sort(due.begin(), due.end());
        EXPECT_EQ(out, due) << step;
    }
    EXPECT_GT(next, 800);
}

} // namespace
