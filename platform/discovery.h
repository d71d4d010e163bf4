// The discovery packets a hosted session answers on its port: a search for sessions, and the echo that
// times a ping where ICMP cannot be sent. Their layout is described in platform/session.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace discovery {

constexpr char QueryMagic[4] = {'D', 'K', 'V', 'Q'};
constexpr char AnswerMagic[4] = {'D', 'K', 'V', 'A'};
constexpr uint8_t Version = 1;
constexpr uint8_t KindSession = 1;
constexpr uint8_t KindEcho = 2;
// Every query is padded to this size, so that no answer is larger than its query.
constexpr size_t QuerySize = 320;
// An echo's answer: magic, version, kind, 2 zero bytes, application id, token.
constexpr size_t EchoAnswerSize = 28;

} // namespace discovery
