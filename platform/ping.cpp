/*
 * Measures the round trip to an IPv4 address over one socket that is opened at construction and
 * kept until destruction. The constructor settles the method, and Echo then builds either an ICMP
 * echo or a discovery packet for it, sends it and polls in short slices until a matching reply,
 * the stop flag or the deadline ends the wait. Replies are told apart by sequence number or random
 * token, so one that belongs to an earlier request is passed over. When no socket could be opened,
 * Echo returns its default Error reply.
 */
#include "platform/ping.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/discovery.h"
#include "platform/net_address.h"

namespace {

// The ICMP echo's payload: a mark of ours, so that a reply to another program's echo is not taken.
constexpr char IcmpPayload[16] = {'D', 'u', 's', 'k', 'v', 'o', 'r', 't', 'h', ' ', 'p', 'i', 'n', 'g', 0, 0};

using Clock = std::chrono::steady_clock;

// The Internet checksum: the bytes are summed as big-endian 16-bit words, carries are folded back
// in, and the complement is returned.
uint16_t Checksum(const uint8_t *p, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2)
        sum += static_cast<uint32_t>(p[i] << 8 | p[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (n % 2 != 0)
        sum += static_cast<uint32_t>(p[n - 1] << 8);
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0xFFFF + 1 = 0x10000, which
    // becomes 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

uint32_t RandomWord() {
    // One generator per thread, seeded on first use, so callers need no lock.
    static thread_local std::mt19937 gen{std::random_device{}()};
    return static_cast<uint32_t>(gen());
}

} // namespace

const char *PingMethodName(PingMethod method) {
    switch (method) {
    case PingMethod::Automatic:
        return "automatic";
    case PingMethod::IcmpDatagram:
        return "ICMP datagram";
    case PingMethod::IcmpRaw:
        return "ICMP raw";
    case PingMethod::UdpEcho:
        return "UDP echo";
    case PingMethod::None:
        break;
    }
    return "none";
}

// If nothing opens, fd_ stays -1 and method_ stays None; a method asked for by name has no
// fallback.
Pinger::Pinger(const UdpEchoTarget &udp, PingMethod method) : udp_(udp) {
    identifier_ = static_cast<uint16_t>(RandomWord());
    if (method == PingMethod::Automatic) {
        for (PingMethod m : {PingMethod::IcmpDatagram, PingMethod::IcmpRaw, PingMethod::UdpEcho})
            if (Open(m))
                return;
    } else {
        Open(method);
    }
}

Pinger::~Pinger() {
    if (fd_ >= 0)
        close(fd_);
}

// Members change only on success, so a refused method leaves the object ready for the next try.
// Automatic and None open nothing and return false.
bool Pinger::Open(PingMethod method) {
    int fd = -1;
    switch (method) {
    case PingMethod::IcmpDatagram:
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        break;
    case PingMethod::IcmpRaw:
        fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        break;
    case PingMethod::UdpEcho:
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        break;
    default:
        break;
    }
    if (fd < 0)
        return false;
    fd_ = fd;
    method_ = method;
    return true;
}

// Calls on one Pinger must not overlap: they share sequence_ and the socket, and one call would
// swallow the other's reply.
PingReply Pinger::Echo(const std::string &address, uint32_t timeoutMs, const std::atomic<bool> &stop) {
    PingReply reply;
    uint32_t target = 0;
    if (fd_ < 0 || !ParseIPv4(address, target))
        return reply;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = target;

    // The request.
    uint8_t packet[discovery::QuerySize] = {};
    size_t packetSize = 0;
    // Wraps from 65535 to 0; the first request carries 1.
    const uint16_t sequence = ++sequence_;
    const uint32_t token = RandomWord();
    if (method_ == PingMethod::UdpEcho) {
        to.sin_port = htons(udp_.Port);
        discovery::PutHeader(packet, discovery::QueryMagic, discovery::KindEcho, udp_.Application.data(),
                             token);
        // The whole zero-padded query is sent, because the answering session ignores queries of
        // another size.
        packetSize = discovery::QuerySize;
    } else {
        packet[0] = ICMP_ECHO;
        packet[4] = static_cast<uint8_t>(identifier_ >> 8);
        packet[5] = static_cast<uint8_t>(identifier_);
        packet[6] = static_cast<uint8_t>(sequence >> 8);
        packet[7] = static_cast<uint8_t>(sequence);
        std::memcpy(packet + 8, IcmpPayload, sizeof(IcmpPayload));
        packetSize = 8 + sizeof(IcmpPayload);
        // Summed while bytes 2 and 3 are still zero, as the checksum field must be, then stored
        // high byte first like the other fields.
        const uint16_t sum = Checksum(packet, packetSize);
        packet[2] = static_cast<uint8_t>(sum >> 8);
        packet[3] = static_cast<uint8_t>(sum);
    }

    // Replies to earlier requests that came too late are thrown away first.
    uint8_t in[1500];
    while (recv(fd_, in, sizeof(in), MSG_DONTWAIT) > 0) {
    }

    // Taken before sending, so the round trip and the deadline both include the time spent in
    // sendto.
    const auto start = Clock::now();
    if (sendto(fd_, packet, packetSize, 0, reinterpret_cast<const sockaddr *>(&to), sizeof(to)) < 0)
        return reply;
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (stop.load(std::memory_order_relaxed)) {
            reply.Status = PingStatus::Stopped;
            return reply;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            reply.Status = PingStatus::TimedOut;
            return reply;
        }
        // The cast rounds down, so 1 is added: with 0.4 ms left poll waits 1 ms instead of
        // spinning on 0. With 250 ms left the slice is capped at StopCheckMs, so the stop flag is
        // looked at again in time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, StopCheckMs)));
        // A slice that ran out or an interrupted poll goes back to the top, where stop and
        // deadline are checked.
        if (ready <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t n =
            recvfrom(fd_, in, sizeof(in), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n <= 0)
            continue; // an ICMP error queued for a UDP socket, or nothing after all
        if (from.sin_addr.s_addr != target)
            continue;
        const uint8_t *icmp = in;
        size_t size = static_cast<size_t>(n);
        bool match = false;
        if (method_ == PingMethod::UdpEcho) {
            discovery::Header header;
            match =
                size == discovery::EchoAnswerSize &&
                discovery::ReadHeader(in, size, discovery::AnswerMagic, udp_.Application.data(), header) &&
                header.Kind == discovery::KindEcho && header.Token == token && from.sin_port == to.sin_port;
        } else {
            if (method_ == PingMethod::IcmpRaw) {
                // A raw socket hands over the IP header too.
                if (size < 20)
                    continue;
                // The low four bits give the header length in 32-bit words: 0x45 gives 5 * 4 = 20
                // bytes, and options make it longer.
                const size_t header = static_cast<size_t>(in[0] & 0x0F) * 4;
                if (header < 20 || header > size)
                    continue;
                icmp += header;
                size -= header;
            }
            // A datagram socket's identifier is the kernel's own: the sequence and payload identify ours.
            const bool idOk =
                method_ == PingMethod::IcmpDatagram || (size >= 6 && (icmp[4] << 8 | icmp[5]) == identifier_);
            // The size test comes first, so the bytes read after it are known to be there.
            match = size >= 8 + sizeof(IcmpPayload) && icmp[0] == ICMP_ECHOREPLY && idOk &&
                    (icmp[6] << 8 | icmp[7]) == sequence &&
                    std::memcmp(icmp + 8, IcmpPayload, sizeof(IcmpPayload)) == 0;
        }
        if (!match)
            continue;
        reply.Status = PingStatus::Echo;
        // Rounded down, so an echo after 0.9 ms reports 0, which is a valid time.
        reply.RoundTripMs = static_cast<int32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        return reply;
    }
}
