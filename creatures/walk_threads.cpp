/*
 * Spreads an index range over a pool of threads, or runs it on the calling thread when the job is
 * small. ParallelWalkJob picks the number of workers; the pool's Run publishes the job under the
 * mutex, wakes the workers and takes part as worker 0. Workers draw chunks from a shared atomic
 * counter until it reaches the count, and Run returns only when the last has reported back.
 */
#include "creatures/walk_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

uint32_t WalkThreadCount = 0;

namespace {

// Worker threads that live from the first large job to the end of the program. Worker 0 is always
// the thread that hands out the job.
class TWalkPool {
public:
    ~TWalkPool() {
        {
            // Without the lock, a worker between testing its wait condition and falling asleep
            // could miss the stop, and join would hang.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : threads_)
            t.join();
    }

    void Run(uint32_t count, uint32_t workers, const std::function<void(uint32_t, uint32_t)> &work) {
        // The caller is a worker too, so 4 workers need 3 threads. Threads from a larger earlier
        // job stay.
        while (threads_.size() + 1 < workers) {
            const auto id = static_cast<uint32_t>(threads_.size() + 1);
            threads_.emplace_back([this, id] { Serve(id); });
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &work;
            count_ = count;
            workers_ = workers;
            busy_ = workers - 1;
            next_.store(0, std::memory_order_relaxed);
            ++generation_;
        }
        wake_.notify_all();
        // The workers hold the job until they are done, whatever this thread's part does.
        std::exception_ptr failure;
        try {
            Chunks(0);
        } catch (...) {
            // No further chunks are drawn after this, but workers may still be running theirs, so
            // the exception waits until busy_ is 0.
            next_.store(count_, std::memory_order_relaxed);
            failure = std::current_exception();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
        job_ = nullptr;
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    static constexpr uint32_t Chunk = 8;

    void Chunks(uint32_t worker) {
        for (;;) {
            const uint32_t first = next_.fetch_add(Chunk, std::memory_order_relaxed);
            if (first >= count_)
                return;
            const uint32_t last = std::min(count_, first + Chunk);
            for (uint32_t i = first; i < last; ++i)
                (*job_)(i, worker);
        }
    }

    void Serve(uint32_t id) {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_)
                return;
            seen = generation_;
            // A thread this job doesn't use is not counted in busy_, so it goes back to waiting
            // without lowering it.
            if (id >= workers_)
                continue;
            lock.unlock();
            Chunks(id);
            lock.lock();
            if (--busy_ == 0)
                done_.notify_one();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(uint32_t, uint32_t)> *job_ = nullptr;
    uint32_t count_ = 0, workers_ = 0, busy_ = 0;
    uint64_t generation_ = 0;
    bool stop_ = false;
    std::atomic<uint32_t> next_{0};
};

} // namespace

uint32_t WalkWorkerCount() {
    uint32_t n = WalkThreadCount;
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 1.
    if (n == 0)
        n = std::thread::hardware_concurrency();
    return std::clamp<uint32_t>(n, 1, 64);
}

void ParallelWalkJob(uint32_t count, const std::function<void(uint32_t, uint32_t)> &work, uint64_t Work) {
    // With 20 indexes at most 2 workers share the chunks 0-7, 8-15 and 16-19; with 15 the caller
    // runs them all.
    const uint32_t workers = std::min(WalkWorkerCount(), std::max<uint32_t>(count / 8, 1));
    if (workers <= 1 || Work < WalkJobThreadedWork) {
        for (uint32_t i = 0; i < count; ++i)
            work(i, 0);
        return;
    }
    static TWalkPool pool;
    pool.Run(count, workers, work);
}
