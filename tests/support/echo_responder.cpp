/*
 * Answers echo queries over UDP from a background thread. The constructor binds the socket and
 * starts the thread; the destructor stops it. The threads share the query counter and the stop
 * flag, both atomic, while the descriptor and port are set before the thread starts.
 */
#include "tests/support/echo_responder.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/discovery.h"

EchoResponder::EchoResponder(const std::array<uint8_t, 16> &application, int answerCount, const char *address,
                             uint16_t port)
    : application_(application), answerCount_(answerCount) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    // Loopback addresses only: a test never answers on another network.
    if (inet_pton(AF_INET, address, &a.sin_addr) != 1 || (ntohl(a.sin_addr.s_addr) >> 24) != 127) {
        close(fd);
        return;
    }
    socklen_t length = sizeof(a);
    // With port 0 the system picks a free one, and getsockname tells which.
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length) != 0) {
        close(fd);
        return;
    }
    // Set only once binding has worked, so after a failure Ok() is false and no thread runs.
    fd_ = fd;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
}

EchoResponder::~EchoResponder() {
    // The order matters: flag, join, then close, so that Run() never polls a closed descriptor.
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        close(fd_);
}

void EchoResponder::Run() {
    while (!stop_.load()) {
        pollfd p{fd_, POLLIN, 0};
        // The 10 ms limit lets the loop notice the stop flag even when no query comes.
        if (poll(&p, 1, 10) <= 0)
            continue;
        uint8_t in[512];
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t n = recvfrom(fd_, in, sizeof(in), 0, reinterpret_cast<sockaddr *>(&from), &length);
        if (n != static_cast<ssize_t>(discovery::QuerySize) ||
            std::memcmp(in, discovery::QueryMagic, 4) != 0 || in[4] != discovery::Version ||
            in[5] != discovery::KindEcho || std::memcmp(in + 8, application_.data(), 16) != 0)
            continue;
        // The count before this query decides: with answerCount 2, queries 0 and 1 are answered,
        // and the third is counted but gets silence.
        const int seen = queries_.fetch_add(1);
        if (answerCount_ >= 0 && seen >= answerCount_)
            continue;
        // The answer is the query's header under the answer's mark.
        uint8_t out[discovery::EchoAnswerSize];
        std::memcpy(out, in, sizeof(out));
        std::memcpy(out, discovery::AnswerMagic, 4);
        sendto(fd_, out, sizeof(out), 0, reinterpret_cast<sockaddr *>(&from), length);
    }
}
