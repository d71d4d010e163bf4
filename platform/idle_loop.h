// The idle-driven timer that drives the game: while enabled, its handler runs back-to-back whenever
// no window event waits. It is never re-entered: while a handler runs (and so while a modal dialog
// opened by it is up) a second call is refused.
#pragma once

#include <functional>

class IdleTimer {
public:
    // The handler returns true when it did work; false lets the loop rest a moment.
    using Handler = std::function<bool()>;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    void SetHandler(Handler handler) { handler_ = std::move(handler); }

    // Runs the handler once if enabled and not already running. Returns what the handler returned
    // (false when it did not run).
    bool Fire();
    bool Running() const { return running_; }

private:
    bool enabled_ = false;
    bool running_ = false;
    Handler handler_;
};
