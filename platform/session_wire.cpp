/*
 * Sorts the bytes of one UDP payload into kinds and adds them to a running tally. A payload is
 * taken as discovery, as a plain transport datagram or as a compressed one, and the commands of
 * the last two are walked one after another by the sizes of ENet's own structs. What cannot be
 * followed goes to Unreadable, so a payload adds its full size, up to rounding where compressed
 * content is scaled.
 */
#include "platform/session_wire.h"

#include <cstring>
#include <enet/enet.h>

#include "platform/discovery.h"

namespace {

uint16_t BigU16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// The fixed size of each command, as the transport lays it out.
size_t CommandSize(uint8_t number) {
    // ENet packs these structs, so sizeof is the size on the wire. An unknown number gives 0,
    // which ends the walk, as the next command's start cannot be found.
    switch (number) {
    case ENET_PROTOCOL_COMMAND_ACKNOWLEDGE:
        return sizeof(ENetProtocolAcknowledge);
    case ENET_PROTOCOL_COMMAND_CONNECT:
        return sizeof(ENetProtocolConnect);
    case ENET_PROTOCOL_COMMAND_VERIFY_CONNECT:
        return sizeof(ENetProtocolVerifyConnect);
    case ENET_PROTOCOL_COMMAND_DISCONNECT:
        return sizeof(ENetProtocolDisconnect);
    case ENET_PROTOCOL_COMMAND_PING:
        return sizeof(ENetProtocolPing);
    case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
        return sizeof(ENetProtocolSendReliable);
    case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
        return sizeof(ENetProtocolSendUnreliable);
    case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
    case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
        return sizeof(ENetProtocolSendFragment);
    case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
        return sizeof(ENetProtocolSendUnsequenced);
    case ENET_PROTOCOL_COMMAND_BANDWIDTH_LIMIT:
        return sizeof(ENetProtocolBandwidthLimit);
    case ENET_PROTOCOL_COMMAND_THROTTLE_CONFIGURE:
        return sizeof(ENetProtocolThrottleConfigure);
    default:
        return 0;
    }
}

// Where the data length of a command that carries data sits (0: it carries none).
size_t DataLengthOffset(uint8_t number) {
    // Zero can stand for none because each command begins with its command header, so no length
    // field sits at offset 0.
    switch (number) {
    case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
        return offsetof(ENetProtocolSendReliable, dataLength);
    case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
        return offsetof(ENetProtocolSendUnreliable, dataLength);
    case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
    case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
        return offsetof(ENetProtocolSendFragment, dataLength);
    case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
        return offsetof(ENetProtocolSendUnsequenced, dataLength);
    default:
        return 0;
    }
}

// The commands of one datagram, uncompressed, added to `t` as bytes of each kind.
void TallyCommands(const uint8_t *p, size_t n, NetWireBytes &t) {
    // For example, an acknowledgement of 8 bytes and then a reliable message of 10 make n 24: 8 go
    // to Acknowledgements, 6 to MessageHeaders and 10 to Messages.
    size_t pos = 0;
    while (pos < n) {
        const uint8_t number = p[pos] & ENET_PROTOCOL_COMMAND_MASK;
        const size_t size = CommandSize(number);
        // This check must come first: the unsigned subtraction of size further down relies on it.
        if (size == 0 || size > n - pos) {
            t.Unreadable += static_cast<double>(n - pos);
            return;
        }
        if (const size_t at = DataLengthOffset(number)) {
            const size_t length = BigU16(p + pos + at);
            // A message that would run past the end is unreadable from its header on; neither part
            // has been counted yet.
            if (length > n - pos - size) {
                t.Unreadable += static_cast<double>(n - pos);
                return;
            }
            t.MessageHeaders += static_cast<double>(size);
            t.Messages += static_cast<double>(length);
            pos += size + length;
        } else if (number == ENET_PROTOCOL_COMMAND_ACKNOWLEDGE) {
            t.Acknowledgements += static_cast<double>(size);
            pos += size;
        } else {
            t.Control += static_cast<double>(size);
            pos += size;
        }
    }
}

} // namespace

// A new kind must be summed here too, and scaled at the end of TallyDatagram if commands can
// produce it.
NetWireBytes &NetWireBytes::operator+=(const NetWireBytes &o) {
    Datagrams += o.Datagrams;
    Compressed += o.Compressed;
    IpUdp += o.IpUdp;
    Header += o.Header;
    MessageHeaders += o.MessageHeaders;
    Messages += o.Messages;
    Acknowledgements += o.Acknowledgements;
    Control += o.Control;
    Discovery += o.Discovery;
    Unreadable += o.Unreadable;
    return *this;
}

void TallyDatagram(const uint8_t *data, size_t size, NetWireBytes &t) {
    t.Datagrams += 1;
    t.IpUdp += NetWireBytes::IpUdpPerDatagram;
    // Discovery is tested first: "DK" read as a transport header is 0x444B, whose bit 0x4000 is
    // ENet's compressed flag.
    if (size >= 4 && (std::memcmp(data, discovery::QueryMagic, 4) == 0 ||
                      std::memcmp(data, discovery::AnswerMagic, 4) == 0)) {
        t.Discovery += static_cast<double>(size);
        return;
    }
    if (size < 2) {
        t.Unreadable += static_cast<double>(size);
        return;
    }
    const uint16_t peer = BigU16(data);
    const size_t header = (peer & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    if (size < header) {
        t.Unreadable += static_cast<double>(size);
        return;
    }
    if (!(peer & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)) {
        t.Header += static_cast<double>(header);
        TallyCommands(data + header, size - header, t);
        return;
    }
    // Compressed: the content is taken apart after decompression and its kinds scaled to the bytes
    // that travelled.
    t.Compressed += 1;
    // The coder holds working memory that a decompression overwrites, so each thread has its own
    // and reuses it.
    static thread_local void *coder = enet_range_coder_create();
    uint8_t plain[ENET_PROTOCOL_MAXIMUM_MTU];
    const size_t plainSize =
        coder == nullptr
            ? 0
            : enet_range_coder_decompress(coder, data + header, size - header, plain, sizeof plain);
    if (plainSize == 0) {
        t.Unreadable += static_cast<double>(size);
        return;
    }
    // A separate tally, since the scale belongs to this datagram and must not touch what t already
    // holds.
    NetWireBytes inner;
    inner.Header = static_cast<double>(header);
    TallyCommands(plain, plainSize, inner);
    // With 54 bytes on the wire, a header of 4 and 96 bytes of plain content, the scale is 54 /
    // 100 = 0.54: the header counts 2.16 and the kinds add up to 54 again.
    const double scale = static_cast<double>(size) / static_cast<double>(header + plainSize);
    t.Header += inner.Header * scale;
    t.MessageHeaders += inner.MessageHeaders * scale;
    t.Messages += inner.Messages * scale;
    t.Acknowledgements += inner.Acknowledgements * scale;
    t.Control += inner.Control * scale;
    t.Unreadable += inner.Unreadable * scale;
}
