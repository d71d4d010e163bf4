// hostile_peer --port N [--level L] [--seed S] [--seconds T]: a peer that attacks a game hosted at
// 127.0.0.1 port N for a whole level, to show that the host holds. It only ever sends to 127.0.0.1.
//
// Two players join the host's lobby through the session layer as a game would (map list, join request,
// ready, loaded), so that the host takes them into the level of campaign level L. Then, until the host
// ends the session or T seconds have passed:
//   - raw datagrams of random bytes go to the game port;
//   - the first player sends messages with random bodies, guaranteed or not, and now and then one larger
//     than any message of the game, or larger than the host takes at all;
//   - the second player floods the host with more messages at once than it holds between two ticks.
// It prints what it sent and how it ended; the exit status is 0 when the host ended the session (or
// the time ran out), 1 when the peers could not join.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/ascii_case.h"
#include "core/game_state.h"
#include "frontend/texts.h"
#include "net/message_envelope.h"
#include "net/session_object.h"
#include "platform/session.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Peer {
    std::string Name;
    NetSession Session;
    bool Joined = false, Started = false, Ended = false;
    uint32_t EndReason = 0;
    size_t FramesReceived = 0;
    explicit Peer(std::string name, const NetSessionOptions &options)
        : Name(std::move(name)), Session(GameApplicationId, options) {}

    void Send(const std::vector<uint8_t> &m, bool reliable) {
        if (!Ended)
            Session.Send(NetSession::HostPlayer, m.data(), m.size(), reliable);
    }

    // The handshake of a one-player client that has the level's map and is ready at once.
    void Join(uint16_t port, const std::string &map, uint8_t hero) {
        Session.OpenClient();
        NetSessionAnswer host;
        host.Address = "127.0.0.1";
        host.Port = port;
        uint32_t reason = 0;
        Joined = Session.Join(host, Name, reason);
        if (!Joined)
            return;
        std::vector<uint8_t> maps = {MsgMapListCheck, 1, static_cast<uint8_t>(map.size())};
        maps.insert(maps.end(), map.begin(), map.end());
        Send(maps, true);
        std::vector<uint8_t> join = {MsgJoinRequest, hero, 0, static_cast<uint8_t>(Name.size()), 1, 0, GameVersion, 0};
        join.insert(join.end(), Name.begin(), Name.end());
        Send(join, true);
        Send({MsgReady, 1}, true);
        Session.Flush();
    }

    // Takes what arrived: the game start is answered with "loaded"; the end of the session ends the peer.
    void Receive() {
        Session.Service();
        NetSessionEvent e;
        while (Session.NextEvent(e)) {
            if (e.Kind == NetSessionEventKind::Data && !e.Data.empty()) {
                if (e.Data[0] == MsgGameStart && !Started) {
                    Started = true;
                    Send({MsgLoaded}, true);
                }
                if (e.Data[0] >= MsgServerFrame && e.Data[0] <= MsgFrameBundleLast)
                    FramesReceived += 1;
            } else if (e.Kind == NetSessionEventKind::HostQuit || e.Kind == NetSessionEventKind::SessionLost) {
                Ended = true;
                EndReason = e.Kind == NetSessionEventKind::HostQuit ? NetEndHostClosed : e.Reason;
            }
        }
    }
};

// Pausing, leaving and a second join request are a player's own choices, which the host follows (a
// paused game waits for its players); everything else any peer may send.
std::vector<uint8_t> PlayerMessage(std::vector<uint8_t> body) {
    const auto choice = [](uint8_t id) {
        return id == MsgClientQuit || id == MsgPauseToggle || id == MsgJoinRequest || id == MsgJoinRequestTwo;
    };
    while (choice(body[0]))
        body[0] = static_cast<uint8_t>(body[0] + 1);
    // The pause control of one player's input (bit 21 of its control bits).
    const uint8_t id = body[0];
    if ((id == MsgInputPointer || id == MsgInputKeys || id == MsgInputPointerChat || id == MsgInputKeysChat) &&
        body.size() > 6)
        body[6] &= 0xDF;
    return body;
}

bool NumberArg(int argc, char **argv, int &i, long low, long high, long &out) {
    if (i + 1 >= argc)
        return false;
    char *end = nullptr;
    out = std::strtol(argv[++i], &end, 10);
    return end != argv[i] && *end == 0 && out >= low && out <= high;
}

} // namespace

int main(int argc, char **argv) {
    long port = 0, level = 3, seed = 1, seconds = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool ok = (a == "--port" && NumberArg(argc, argv, i, 1, 65535, port)) ||
                        (a == "--level" && NumberArg(argc, argv, i, 0, CampaignLevelCount - 1, level)) ||
                        (a == "--seed" && NumberArg(argc, argv, i, 0, 1L << 30, seed)) ||
                        (a == "--seconds" && NumberArg(argc, argv, i, 1, 3600, seconds));
        if (!ok) {
            std::fprintf(stderr, "usage: hostile_peer --port N [--level L] [--seed S] [--seconds T]\n");
            return 2;
        }
    }
    if (port == 0) {
        std::fprintf(stderr, "hostile_peer: --port is needed\n");
        return 2;
    }
    std::mt19937 random(static_cast<uint32_t>(seed));
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    auto randomBytes = [&](size_t size) {
        std::vector<uint8_t> b(size);
        for (uint8_t &v : b)
            v = static_cast<uint8_t>(random());
        return b;
    };

    // The sender of random bodies may send more than the host takes; the session layer refuses to
    // send what it would not take itself.
    NetSessionOptions loose;
    loose.MaxMessageSize = size_t{1} << 18;
    Peer sender("Prowler", loose), flooder("Swarm", NetSessionOptions{});
    const std::string map = LowerAscii(std::string(BuiltInMapFiles[level]) + ".mpk");
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    // The host may still be starting: a refused or unanswered join is tried again for a while.
    for (Peer *p : {&sender, &flooder}) {
        while (!p->Joined && Clock::now() < start + std::chrono::seconds(150)) {
            p->Join(static_cast<uint16_t>(port), map, static_cast<uint8_t>(1 + below(7)));
            if (!p->Joined)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (!p->Joined) {
            std::fprintf(stderr, "hostile_peer: %s could not join 127.0.0.1 port %ld\n", p->Name.c_str(), port);
            return 1;
        }
    }

    const int raw = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    size_t rawSent = 0, bodies = 0, oversized = 0, flood = 0;
    bool flooded = false;
    while (!sender.Ended && Clock::now() < deadline) {
        sender.Receive();
        flooder.Receive();
        if (raw >= 0)
            for (int i = 0; i < 4; ++i) {
                const std::vector<uint8_t> d = randomBytes(1 + below(1400));
                rawSent += sendto(raw, d.data(), d.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to) > 0;
            }
        if (sender.Started) {
            for (int i = 0; i < 8; ++i) {
                sender.Send(PlayerMessage(randomBytes(1 + below(300))), below(2) == 0);
                bodies += 1;
            }
            if (below(50) == 0) {
                // Larger than any message of the game.
                sender.Send(PlayerMessage(randomBytes(MsgBufferSize + 1 + below(50000))), below(2) == 0);
                oversized += 1;
            }
        }
        // The flood, once the level has run a while: more than the host holds between two ticks, after a
        // message larger than the host takes at all (which stops this peer's guaranteed messages).
        if (flooder.Started && !flooded && flooder.FramesReceived > 200) {
            flooded = true;
            flooder.Send(randomBytes(100000), true);
            oversized += 1;
            for (int i = 0; i < 6000; ++i) {
                std::vector<uint8_t> body = randomBytes(1 + below(400));
                body[0] = MsgInputKeys;
                flooder.Send(PlayerMessage(std::move(body)), i % 2 == 0);
                flood += 1;
            }
        }
        sender.Session.Flush();
        flooder.Session.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (raw >= 0)
        close(raw);
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("hostile_peer: %.1f s, raw %zu, bodies %zu, oversized %zu, flood %zu, frames %zu, sender %s "
                "(reason %u), flooder %s (reason %u)\n",
                ran, rawSent, bodies, oversized, flood, sender.FramesReceived,
                sender.Ended ? "ended" : "running", sender.EndReason, flooder.Ended ? "ended" : "running",
                flooder.EndReason);
    sender.Session.Close();
    flooder.Session.Close();
    return 0;
}
