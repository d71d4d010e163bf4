/*
 * Runs the handler under a busy flag that is lowered even when the handler throws.
 */
#include "platform/idle_loop.h"

bool IdleTimer::Fire() {
    if (!enabled_ || running_ || !handler_)
        return false;
    running_ = true;
    bool didWork = false;
    try {
        didWork = handler_();
    } catch (...) {
        running_ = false;
        throw;
    }
    running_ = false;
    return didWork;
}
