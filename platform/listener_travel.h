// Things to look at again once the listener has walked far enough: a sound is so far inside (or
// outside) its range that only a walk of the listener at least that long can take it across. Each entry
// is due when the length of the listener's whole path reaches its mark; an entry whose owner has since
// been given another mark is left for the owner to tell apart.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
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
        Push({at, id});
        return at;
    }

    // Takes out every entry due by now, the soonest first, into `out` (emptied first).
    void TakeDue(std::vector<Entry> &out) {
        out.clear();
        while (!due_.empty() && due_.front().first <= travel_) {
            out.push_back(due_.front());
            const Entry last = due_.back();
            due_.pop_back();
            if (!due_.empty())
                SiftDown(0, last);
        }
    }

    // Entries of owners gone, or given other marks since, pile up: past `most` entries the list is made
    // again from what `marks` gives (each owner's mark, HUGE_VAL for none).
    template <class Marks> void Prune(size_t most, Marks &&marks) {
        if (due_.size() <= most)
            return;
        due_.clear();
        marks([this](double at, Id id) {
            if (at != HUGE_VAL)
                due_.emplace_back(at, id);
        });
        for (size_t i = due_.size() / Ways + 1; i-- > 0;)
            if (i < due_.size())
                SiftDown(i, due_[i]);
    }

    void Clear() { due_.clear(); }

private:
    // The entries are a heap of four children to a node (those of node i at 4i + 1 to 4i + 4), the soonest
    // at the front: taking one out or adding one visits half the levels of a binary heap, and a node's
    // children lie side by side, in one or two cache lines.
    static constexpr size_t Ways = 4;

    void Push(const Entry &e) {
        size_t i = due_.size();
        due_.push_back(e);
        while (i > 0) {
            const size_t parent = (i - 1) / Ways;
            if (!(e.first < due_[parent].first))
                break;
            due_[i] = due_[parent];
            i = parent;
        }
        due_[i] = e;
    }

    // Puts `e` at node i or, while one of the children below is sooner, moves the soonest child up.
    void SiftDown(size_t i, const Entry e) {
        const size_t n = due_.size();
        for (;;) {
            const size_t first = Ways * i + 1;
            if (first >= n)
                break;
            size_t soonest = first;
            for (size_t c = first + 1; c < std::min(first + Ways, n); ++c)
                if (due_[c].first < due_[soonest].first)
                    soonest = c;
            if (!(due_[soonest].first < e.first))
                break;
            due_[i] = due_[soonest];
            i = soonest;
        }
        due_[i] = e;
    }

    double travel_ = 0; // the length of the listener's path so far
    std::vector<Entry> due_;
};
