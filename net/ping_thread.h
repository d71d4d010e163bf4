// The ping thread: pings every game of GameList up to three times, one game at a time, and records
// each echo in the game's entry (IdIcmpClient1Reply). A new game list stops, waits for and replaces it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/ping.h"

class TPingThread {
public:
    // Starts pinging at once, with the settings below as they are now.
    TPingThread();
    // Asks the thread to stop and waits for it.
    ~TPingThread();
    TPingThread(const TPingThread &) = delete;
    TPingThread &operator=(const TPingThread &) = delete;

    // The thread ends at its next check (within Pinger::StopCheckMs while an echo is awaited).
    void PingThreadStop();
    void WaitFor();
    // The thread has walked its list (or stopped).
    bool Finished() const { return finished_.load(); }
    // The method its pinger uses (known once the thread has opened it).
    PingMethod Method() const { return method_.load(); }

    std::atomic<bool> Stop{false};

private:
    void PingThreadRun();
    std::atomic<bool> finished_{false};
    std::atomic<PingMethod> method_{PingMethod::Automatic};
    const PingMethod choice_;
    const UdpEchoTarget target_;
    const uint32_t timeoutMs_;
    const std::function<PingReply(const std::string &, const std::atomic<bool> &)> echo_;
    std::thread thread_;
};

extern std::unique_ptr<TPingThread> PingThreadObj;

// How the thread pings: the method (Automatic tries ICMP first; None pings nothing and starts no
// thread), the UDP echo's port and application (port 0: the game's port and application), and each
// echo's time-out.
extern PingMethod PingMethodChoice;
extern UdpEchoTarget PingEchoTarget;
extern uint32_t PingEchoTimeoutMs;
// Tests: when set, each echo is this call instead of the pinger's (address, stop flag).
extern std::function<PingReply(const std::string &Address, const std::atomic<bool> &Stop)> PingEchoStandIn;

// Stops, waits for and frees the thread (when there is one).
void StopPingThread();
// Starts a fresh thread over the current game list.
void StartPingThread();
