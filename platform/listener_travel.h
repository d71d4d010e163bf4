// Things to look at again once the listener has walked far enough: a sound is so far inside (or
// outside) its range that only a walk of the listener at least that long can take it across. Each entry
// is due when the length of the listener's whole path reaches its mark; an entry whose owner has since
// been given another mark is left for the owner to tell apart.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

template <class Id> class TListenerTravel {
public:
    using Entry = std::pair<double, Id>;

    // The listener moved by (dx, dy, dz).
    void Walk(double dx, double dy, double dz) { travel_ += std::sqrt(dx * dx + dy * dy + dz * dz); }

    // `id` is due once the listener has walked `slack` further, less an allowance for distances worked
    // out in single precision between the point (px, py, pz) and the listener (lx, ly, lz) against the
    // border `border`. Returns the mark.
    double Schedule(Id id, double slack, float px, float py, float pz, float lx, float ly, float lz,
                    double border) {
        const double allowance =
            0.01 + 1e-5 * (std::fabs(px) + std::fabs(py) + std::fabs(pz) + std::fabs(lx) + std::fabs(ly) +
                           std::fabs(lz) + std::fabs(border));
        const double at = travel_ + std::max(0.0, slack - allowance);
        due_.emplace(at, id);
        return at;
    }

    // Takes out every entry due by now, the soonest first, into `out` (emptied first).
    void TakeDue(std::vector<Entry> &out) {
        out.clear();
        while (!due_.empty() && due_.top().first <= travel_) {
            out.push_back(due_.top());
            due_.pop();
        }
    }

    // Entries of owners gone, or given other marks since, pile up: past `most` entries the list is made
    // again from what `marks` gives (each owner's mark, HUGE_VAL for none).
    template <class Marks> void Prune(size_t most, Marks &&marks) {
        if (due_.size() <= most)
            return;
        std::vector<Entry> kept;
        marks([&kept](double at, Id id) {
            if (at != HUGE_VAL)
                kept.emplace_back(at, id);
        });
        due_ = decltype(due_)(std::greater<>(), std::move(kept));
    }

    void Clear() { due_ = {}; }

private:
    double travel_ = 0; // the length of the listener's path so far
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> due_;
};
