// A stand-in for a hosting game's UDP echo on a loopback address (127.0.0.1 unless given) at a free
// port or the one given: it answers the first answerCount echo queries of the given application (all
// when negative) and keeps silent after that.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

class EchoResponder {
public:
    explicit EchoResponder(const std::array<uint8_t, 16> &application, int answerCount = -1,
                           const char *address = "127.0.0.1", uint16_t port = 0);
    ~EchoResponder();
    EchoResponder(const EchoResponder &) = delete;
    EchoResponder &operator=(const EchoResponder &) = delete;

    bool Ok() const { return fd_ >= 0; }
    uint16_t Port() const { return port_; }
    int Queries() const { return queries_.load(); }

private:
    void Run();
    std::array<uint8_t, 16> application_;
    int answerCount_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<int> queries_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
