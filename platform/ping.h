// Echo requests to an IPv4 address, timed in milliseconds. An ICMP echo needs an ICMP datagram socket
// (allowed by the system's ping group range) or a raw socket (needs the privilege); where neither is
// allowed, a UDP echo goes to the game port, where a hosting game's session discovery answers it.
//
// UDP echo packets (little-endian), the same layout as the session discovery's:
//   query  (320 bytes): "DKVQ", version 1, kind 2, 2 zero bytes, application id (16), token (u32),
//                       zero padding
//   answer (28 bytes):  "DKVA", version 1, kind 2, 2 zero bytes, application id (16), token (u32)
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

enum class PingMethod : uint8_t { Automatic, IcmpDatagram, IcmpRaw, UdpEcho, None };

enum class PingStatus : uint8_t {
    Echo,     // the echo came back
    TimedOut, // no echo within the time-out
    Stopped,  // the caller's stop flag was set while waiting
    Error,    // the request could not be sent (an address that cannot be read, a socket error)
};

struct PingReply {
    PingStatus Status = PingStatus::Error;
    int32_t RoundTripMs = -1; // whole milliseconds from request to echo; -1 without an echo
};

struct UdpEchoTarget {
    uint16_t Port = 2350;
    std::array<uint8_t, 16> Application{};
};

class Pinger {
public:
    // Opens the method asked for; Automatic takes the first of ICMP datagram, raw, UDP echo that the
    // system allows.
    explicit Pinger(const UdpEchoTarget &udp, PingMethod method = PingMethod::Automatic);
    ~Pinger();
    Pinger(const Pinger &) = delete;
    Pinger &operator=(const Pinger &) = delete;

    // The method in use; None when not even a UDP socket could be opened.
    PingMethod Method() const { return method_; }
    // One echo request to a dotted IPv4 address. Waits at most timeoutMs, and returns within
    // StopCheckMs once stop is set.
    PingReply Echo(const std::string &address, uint32_t timeoutMs, const std::atomic<bool> &stop);

    static constexpr uint32_t StopCheckMs = 10;

private:
    bool Open(PingMethod method);
    PingMethod method_ = PingMethod::None;
    int fd_ = -1;
    UdpEchoTarget udp_;
    uint16_t identifier_ = 0;
    uint16_t sequence_ = 0;
};

const char *PingMethodName(PingMethod method);
