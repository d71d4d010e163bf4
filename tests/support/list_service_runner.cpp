#include "tests/support/list_service_runner.h"

RunningListService::RunningListService() {
    ok_ = service_.Open({});
    if (ok_)
        thread_ = std::thread([this] { service_.Run(stop_); });
}

RunningListService::~RunningListService() {
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
}
