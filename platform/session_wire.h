// What the datagrams of a session carry on the wire, by kind of byte: the IPv4 and UDP headers, the
// transport's own header of each datagram, the header of each message inside it, the messages' bytes,
// acknowledgements, the transport's control (connecting, pings, disconnects) and discovery. For a
// datagram that travels compressed, its wire bytes after the IP and UDP headers are shared out over
// the kinds in the proportions of its uncompressed content.
//
// Used by tools that watch a game's traffic (a relay between a client and its host), so that a change
// of the transport is measured by what crosses the wire, not by what the program thinks it sent.
#pragma once

#include <cstddef>
#include <cstdint>

struct NetWireBytes {
    // An IPv4 header of 20 bytes and a UDP header of 8 bytes, for every datagram.
    static constexpr double IpUdpPerDatagram = 28;

    double Datagrams = 0;
    double Compressed = 0; // datagrams that travelled compressed
    double IpUdp = 0;
    double Header = 0;           // the transport's header of a datagram (peer, flags, sent time)
    double MessageHeaders = 0;   // the header of each message (command, channel, sequence, length)
    double Messages = 0;         // the application's bytes
    double Acknowledgements = 0; // whole acknowledgement commands
    double Control = 0;          // connect, verify, disconnect, ping, bandwidth and throttle commands
    double Discovery = 0;        // discovery queries and answers (after their IP and UDP headers)
    double Unreadable = 0;       // what could not be taken apart (after the IP and UDP headers)

    double Total() const {
        return IpUdp + Header + MessageHeaders + Messages + Acknowledgements + Control + Discovery +
               Unreadable;
    }
    NetWireBytes &operator+=(const NetWireBytes &o);
};

// Adds one datagram of `size` bytes (its UDP payload) to `tally`.
void TallyDatagram(const uint8_t *data, size_t size, NetWireBytes &tally);
