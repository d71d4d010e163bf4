// The discovery packets a hosted session answers on its port: a search for sessions, and the echo that
// times a ping where ICMP cannot be sent. Their layout is described in platform/session.h; the header
// every one of them begins with is read and written here only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace discovery {

constexpr char QueryMagic[4] = {'D', 'K', 'V', 'Q'};
constexpr char AnswerMagic[4] = {'D', 'K', 'V', 'A'};
constexpr uint8_t Version = 1;
constexpr uint8_t KindSession = 1;
constexpr uint8_t KindEcho = 2;
// Every query is padded to this size, so that no answer is larger than its query.
constexpr size_t QuerySize = 320;

// The header (little-endian): magic (4), version, kind, 2 zero bytes, application id (16), token (u32).
constexpr size_t VersionAt = 4;
constexpr size_t KindAt = 5;
constexpr size_t ApplicationAt = 8;
constexpr size_t ApplicationSize = 16;
constexpr size_t TokenAt = 24;
constexpr size_t HeaderSize = 28;
// An echo's answer is the header alone.
constexpr size_t EchoAnswerSize = HeaderSize;

struct Header {
    uint8_t Kind = 0;
    uint32_t Token = 0;
};

// Writes the header of a packet under magic (QueryMagic or AnswerMagic) into out (HeaderSize bytes).
inline void PutHeader(uint8_t *out, const char *magic, uint8_t kind, const uint8_t *application,
                      uint32_t token) {
    std::memcpy(out, magic, 4);
    out[VersionAt] = Version;
    out[KindAt] = kind;
    out[KindAt + 1] = out[KindAt + 2] = 0;
    std::memcpy(out + ApplicationAt, application, ApplicationSize);
    for (size_t i = 0; i < 4; ++i)
        out[TokenAt + i] = static_cast<uint8_t>(token >> (8 * i));
}

// The header of the size bytes at in, when they begin with one under magic, of this version and of the
// application.
inline bool ReadHeader(const uint8_t *in, size_t size, const char *magic, const uint8_t *application,
                       Header &header) {
    if (size < HeaderSize || std::memcmp(in, magic, 4) != 0 || in[VersionAt] != Version ||
        std::memcmp(in + ApplicationAt, application, ApplicationSize) != 0)
        return false;
    header.Kind = in[KindAt];
    header.Token = 0;
    for (size_t i = 0; i < 4; ++i)
        header.Token |= static_cast<uint32_t>(in[TokenAt + i]) << (8 * i);
    return true;
}

} // namespace discovery
