#include "creatures/walk_threads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

uint32_t WalkThreadCount = 0;

uint32_t WalkWorkerCount() {
    uint32_t n = WalkThreadCount;
    if (n == 0)
        n = std::thread::hardware_concurrency();
    return std::clamp<uint32_t>(n, 1, 64);
}

void ParallelWalkJob(uint32_t count, const std::function<void(uint32_t, uint32_t)> &work) {
    const uint32_t workers = std::min(WalkWorkerCount(), std::max<uint32_t>(count, 1));
    if (workers <= 1) {
        for (uint32_t i = 0; i < count; ++i)
            work(i, 0);
        return;
    }
    constexpr uint32_t Chunk = 8;
    std::atomic<uint32_t> next{0};
    auto run = [&](uint32_t worker) {
        for (;;) {
            const uint32_t first = next.fetch_add(Chunk, std::memory_order_relaxed);
            if (first >= count)
                return;
            const uint32_t last = std::min(count, first + Chunk);
            for (uint32_t i = first; i < last; ++i)
                work(i, worker);
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    for (uint32_t w = 1; w < workers; ++w)
        threads.emplace_back(run, w);
    run(0);
    for (std::thread &t : threads)
        t.join();
}
