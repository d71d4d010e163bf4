/*
 * Opens a list service and, only if that succeeds, serves it on a background thread, which the
 * destructor stops through a shared flag before joining it.
 */
#include "tests/support/list_service_runner.h"

ListServiceOptions TestListOptions() {
    ListServiceOptions options;
    options.RequestsKept = 64;
    return options;
}

RunningListService::RunningListService(const ListServiceOptions &options) {
    ok_ = service_.Open(options);
    if (ok_)
        thread_ = std::thread([this] { service_.Run(stop_); });
}

RunningListService::~RunningListService() {
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
}
