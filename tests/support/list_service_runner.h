// A web game-list service of our own on 127.0.0.1 at a free port (unless the options say otherwise),
// served by a thread of the test for as long as the object lives.
#pragma once

#include <atomic>
#include <thread>

#include "tools/lib/list_service.h"

// The options of a test's service: its latest 64 request lines are kept for Requests().
ListServiceOptions TestListOptions();

class RunningListService {
public:
    explicit RunningListService(const ListServiceOptions &options = TestListOptions());
    ~RunningListService();
    RunningListService(const RunningListService &) = delete;
    RunningListService &operator=(const RunningListService &) = delete;

    bool Ok() const { return ok_; }
    ListService &Service() { return service_; }
    // "http://127.0.0.1:port/"
    std::string Base() const { return service_.BaseAddress(); }

private:
    ListService service_;
    std::atomic<bool> stop_{false};
    bool ok_ = false;
    std::thread thread_;
};
