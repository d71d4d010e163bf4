/*
 * Gives network tests their endpoints on the loopback address, and registers a game through the
 * same globals the game itself uses. Both socket helpers start from BoundLoopbackSocket, which
 * leaves the port at zero so that the system picks one.
 */
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/game_state.h"
#include "frontend/network_screens.h"
#include "net/message_envelope.h"
#include "net/web_game_list.h"

namespace {
// A socket bound to 127.0.0.1 at a free port; -1 when none could be had.
int BoundLoopbackSocket(int type, uint16_t &port) {
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}
} // namespace

// Returns 0 when no socket could be bound. Nothing reserves the port after the close, so use it
// soon.
uint16_t UnusedLoopbackPort(int type) {
    uint16_t port = 0;
    const int fd = BoundLoopbackSocket(type, port);
    if (fd >= 0)
        close(fd); // the port is free again: nobody listens there
    return port;
}

int SilentLoopbackListener(uint16_t &Port) {
    const int fd = BoundLoopbackSocket(SOCK_STREAM, Port);
    // Listening is enough for a client's connect to succeed, since the system completes the
    // handshake without an accept.
    if (fd >= 0 && listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool RegisterLoopbackGame(const std::string &PageUrl, const std::string &Name, int32_t MaxPlayers,
                          int32_t PingLimit) {
    CurrentServer.Url = PageUrl;
    GameIP = "127.0.0.1";
    HostGameName = Name;
    HostMaxPlayers = MaxPlayers;
    MaxPing = PingLimit;
    // The server flag is raised just for the create call and then put back; the other globals set
    // here keep their new values.
    const uint8_t wasServer = IsServer;
    IsServer = 1;
    WebGameListed = WebCreateGame() ? 1 : 0;
    IsServer = wasServer;
    return WebGameListed != 0;
}
