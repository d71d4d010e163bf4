// Work split over threads for the walk space's bulk jobs (linking the graph, closing links, the
// nearest-container lists). Each index is handled by exactly one call, so results never depend on
// the number of threads.
#pragma once

#include <cstdint>
#include <functional>

// Threads used by the bulk jobs: 0 means one per hardware thread.
extern uint32_t WalkThreadCount;

// The number of workers the next job will use (at least 1).
uint32_t WalkWorkerCount();
// Calls work(index, worker) for every index in [0, count), worker in [0, WalkWorkerCount()). Indexes
// are handed out in small chunks in increasing order; the call returns when all are done.
void ParallelWalkJob(uint32_t count, const std::function<void(uint32_t index, uint32_t worker)> &work);
