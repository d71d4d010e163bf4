// Work split over threads for the walk space's bulk jobs (linking the graph, closing links, the
// nearest-container lists). Each index is handled by exactly one call, so results never depend on
// the number of threads. The worker threads are started once, on the first job large enough to need
// them, and wait between jobs; a small job runs on the calling thread alone.
#pragma once

#include <cstdint>
#include <functional>

// Threads used by the bulk jobs: 0 means one per hardware thread.
extern uint32_t WalkThreadCount;

// The least work, in straight-walk tests or the like, worth handing to the worker threads: waking them
// costs about as much as this many tests.
constexpr uint64_t WalkJobThreadedWork = 16384;

// The number of workers the next large job will use (at least 1).
uint32_t WalkWorkerCount();
// Calls work(index, worker) for every index in [0, count), worker in [0, WalkWorkerCount()). Indexes
// are handed out in small chunks in increasing order; the call returns when all are done. `work`
// estimates the whole job's cost: below WalkJobThreadedWork every index runs on this thread, as
// worker 0.
void ParallelWalkJob(uint32_t count, const std::function<void(uint32_t index, uint32_t worker)> &work,
                     uint64_t Work = WalkJobThreadedWork);
