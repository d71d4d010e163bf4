#include "tools/lib/list_service.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

#include "net/session_object.h"
#include "net/web_game_list.h"
#include "platform/discovery.h"

namespace {

constexpr size_t MaxRequestBytes = 8192;
// Connections held at once. One poll loop serves hundreds, so that the few held from each of a few
// dozen addresses leave room for every other asker.
constexpr size_t MaxConnections = 512;
// A request arrives whole this soon after its connection (the game sends its request at once), or the
// connection is closed; a served one has the longer time to take its answer.
constexpr int RequestTimeoutMs = 1000;
constexpr int ConnectionTimeoutMs = 3000;
constexpr size_t AcceptsPerStep = 1024;
constexpr size_t EchoAnswersPerStep = 256;

bool Digits(const std::string &s, size_t maxLength) {
    if (s.empty() || s.size() > maxLength)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool HexText(const std::string &s) {
    if (s.size() % 2 != 0 || s.size() > 200)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// The value of key in the query of target ("" when absent).
std::string QueryValue(const std::string &target, const std::string &key) {
    const size_t q = target.find('?');
    if (q == std::string::npos)
        return {};
    size_t pos = q + 1;
    while (pos <= target.size()) {
        size_t end = target.find('&', pos);
        if (end == std::string::npos)
            end = target.size();
        const std::string pair = target.substr(pos, end - pos);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == key)
            return pair.substr(eq + 1);
        pos = end + 1;
    }
    return {};
}

// The IPv4 address (network order) a listed game's ID names, as players find it; 0 for an ID no player
// could use.
uint32_t HostAddressOf(const std::string &id) {
    if (!IsUsableGameID(id))
        return 0;
    std::string ip;
    GameIDToIP(id, ip);
    in_addr address{};
    return inet_pton(AF_INET, ip.c_str(), &address) == 1 ? address.s_addr : 0;
}

} // namespace

bool ListFieldText(const std::string &Text) {
    return std::none_of(Text.begin(), Text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return c == ';' || b < 0x20 || b == 0x7F;
    });
}

std::string ListServiceAnswer(const std::string &target, const ListServiceOptions &options,
                              std::vector<ListedGame> &games, const std::string &requester) {
    const std::string action = QueryValue(target, "action");
    const auto find = [&](const std::string &id) {
        return std::find_if(games.begin(), games.end(), [&](const ListedGame &g) { return g.ID == id; });
    };
    if (action == "iserverlist")
        return "ISERVERLIST;\r\n" + options.PublicUrl + ";" + options.Name + ";\r\n";
    if (action == "gamelist") {
        const std::string version = QueryValue(target, "ver");
        std::string body = "GAMELIST;\r\n\n";
        for (const ListedGame &g : games)
            if (g.Version == version)
                body += g.ID + ";" + std::to_string(g.MaxPlayers) + ";" + g.Version + ";" +
                        std::to_string(g.MaxPing) + ";" + g.HexName + ";" + std::to_string(g.FreeSlots) +
                        ";\r\n";
        return body;
    }
    if (action == "create") {
        ListedGame g;
        g.ID = QueryValue(target, "ID");
        const std::string mpl = QueryValue(target, "mpl"), mpi = QueryValue(target, "mpi");
        g.Version = QueryValue(target, "ver");
        g.HexName = QueryValue(target, "gn");
        g.Owner = requester;
        if (g.ID.size() != 30 || !Digits(g.ID, 30) || !Digits(mpl, 1) || !Digits(mpi, 6) ||
            !Digits(g.Version, 3) || !HexText(g.HexName))
            return "ERROR;\r\n";
        g.MaxPlayers = std::stoi(mpl);
        g.MaxPing = std::stoi(mpi);
        g.FreeSlots = g.MaxPlayers > 0 ? g.MaxPlayers - 1 : 0;
        // The same game created again by its own host replaces itself; another's is not touched.
        const auto same = find(g.ID);
        if (same != games.end()) {
            if (same->Owner != requester)
                return "ERROR;\r\n";
            *same = g;
            return "CREATED;\r\n";
        }
        // A full list refuses new games rather than dropping listed ones.
        const auto owned = std::count_if(games.begin(), games.end(),
                                         [&](const ListedGame &o) { return o.Owner == requester; });
        if (games.size() >= options.MaxGames || static_cast<size_t>(owned) >= options.MaxGamesPerAddress)
            return "ERROR;\r\n";
        games.push_back(g);
        return "CREATED;\r\n";
    }
    if (action == "change") {
        const std::string id = QueryValue(target, "server"), slots = QueryValue(target, "freeslots");
        const auto g = find(id);
        if (!Digits(slots, 2) || g == games.end() || g->Owner != requester)
            return "ERROR;\r\n";
        g->FreeSlots = std::stoi(slots);
        return "CHANGED;\r\n";
    }
    if (action == "exit") {
        const auto g = find(QueryValue(target, "server"));
        if (g == games.end() || g->Owner != requester)
            return "ERROR;\r\n";
        games.erase(g);
        return "EXITED;\r\n";
    }
    return "ERROR;\r\n";
}

struct ListService::Impl {
    struct Connection {
        int Fd = -1;
        std::string In;
        std::string Out;
        size_t Sent = 0;
        std::string Peer; // the requester's address
        std::chrono::steady_clock::time_point Since;
    };

    ListServiceOptions Options;
    int Listener = -1;
    int EchoSocket = -1; // asks the listed games' hosts for their echo
    std::chrono::steady_clock::time_point NextHostCheck;
    std::mt19937 TokenSource;
    // The token and game ID of each of the latest asks: an answer keeps the one game it was asked for,
    // however many more are listed at its address. It is known by its token and the game port it comes
    // from, not by its address: a host with several addresses may answer from another than the one
    // asked, and a service on 127.0.0.1 hears the game of this computer's own network address answer
    // from 127.0.0.1.
    std::vector<std::pair<uint32_t, std::string>> Asked;
    uint16_t BoundPort = 0;
    std::vector<Connection> Connections;
    std::atomic<size_t> HeldCount{0};
    mutable std::mutex Lock; // guards Games, Served and Answer
    std::vector<ListedGame> Games;
    std::deque<std::string> Served; // the latest Options.RequestsKept request lines
    std::function<std::string(const std::string &)> Answer;

    std::string Respond(const std::string &request, const std::string &peer) {
        // "GET <target> HTTP/1.x"
        const size_t lineEnd = request.find("\r\n");
        const std::string line = request.substr(0, lineEnd);
        const size_t s1 = line.find(' '), s2 = line.rfind(' ');
        std::string status = "200 OK", body;
        if (line.compare(0, 4, "GET ") != 0 || s1 == s2) {
            status = "400 Bad Request";
        } else {
            const std::string target = line.substr(s1 + 1, s2 - s1 - 1);
            std::lock_guard<std::mutex> hold(Lock);
            if (Options.RequestsKept > 0) {
                if (Served.size() >= Options.RequestsKept)
                    Served.pop_front();
                Served.push_back(line);
            }
            body = Answer ? Answer(target) : ListServiceAnswer(target, Options, Games, peer);
        }
        return "HTTP/1.0 " + status +
               "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    std::chrono::steady_clock::time_point Now() const {
        return Options.Clock ? Options.Clock() : std::chrono::steady_clock::now();
    }

    // Drops the games whose hosts left the last HostCheckSilentAsks asks unanswered and asks the hosts of
    // the others again: one echo query for each game, at the game port of the address its ID names.
    void AskHosts() {
        std::vector<std::pair<std::string, uint32_t>> asks; // game ID, address
        {
            std::lock_guard<std::mutex> hold(Lock);
            const int32_t silentLimit = std::max(Options.HostCheckSilentAsks, 1);
            std::erase_if(Games, [&](const ListedGame &g) { return g.SilentAsks >= silentLimit; });
            for (ListedGame &g : Games) {
                ++g.SilentAsks;
                if (const uint32_t address = HostAddressOf(g.ID); address != 0)
                    asks.emplace_back(g.ID, address);
            }
        }
        Asked.clear();
        for (const auto &[id, address] : asks) {
            uint32_t token = TokenSource();
            while (std::any_of(Asked.begin(), Asked.end(), [&](const auto &a) { return a.first == token; }))
                token = TokenSource();
            Asked.emplace_back(token, id);
            uint8_t query[discovery::QuerySize] = {};
            discovery::PutHeader(query, discovery::QueryMagic, discovery::KindEcho, GameApplicationId.data(),
                                 token);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = address;
            to.sin_port = htons(Options.GamePort);
            sendto(EchoSocket, query, sizeof(query), 0, reinterpret_cast<sockaddr *>(&to), sizeof(to));
        }
    }

    // An answer to one of the latest asks, from the game port, keeps the game it was asked for.
    void TakeEchoAnswers() {
        for (size_t taken = 0; taken < EchoAnswersPerStep; ++taken) {
            uint8_t in[64];
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            const ssize_t n =
                recvfrom(EchoSocket, in, sizeof(in), 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
            if (n < 0)
                return;
            discovery::Header header;
            if (n != static_cast<ssize_t>(discovery::EchoAnswerSize) ||
                !discovery::ReadHeader(in, static_cast<size_t>(n), discovery::AnswerMagic,
                                       GameApplicationId.data(), header) ||
                header.Kind != discovery::KindEcho || from.sin_port != htons(Options.GamePort))
                continue;
            const auto asked = std::find_if(Asked.begin(), Asked.end(),
                                            [&](const auto &a) { return a.first == header.Token; });
            if (asked == Asked.end())
                continue;
            std::lock_guard<std::mutex> hold(Lock);
            for (ListedGame &g : Games)
                if (g.ID == asked->second)
                    g.SilentAsks = 0;
            Asked.erase(asked);
        }
    }

    // The connections held for the address peer.
    size_t HeldBy(const char *peer) const {
        return static_cast<size_t>(std::count_if(Connections.begin(), Connections.end(),
                                                 [&](const Connection &c) { return c.Peer == peer; }));
    }

    void Close(size_t i) {
        close(Connections[i].Fd);
        Connections.erase(Connections.begin() + static_cast<std::ptrdiff_t>(i));
    }

    void Step(int waitMs) {
        std::vector<pollfd> fds;
        fds.push_back({Listener, POLLIN, 0});
        for (const Connection &c : Connections)
            fds.push_back({c.Fd, static_cast<short>(c.Out.empty() ? POLLIN : POLLOUT), 0});
        const size_t echoIndex = fds.size();
        fds.push_back({EchoSocket, POLLIN, 0});
        if (poll(fds.data(), fds.size(), waitMs) < 0)
            return;
        const auto now = Now();
        for (size_t i = Connections.size(); i-- > 0;) {
            Connection &c = Connections[i];
            const short events = fds[i + 1].revents;
            if (events & (POLLERR | POLLHUP | POLLNVAL)) {
                Close(i);
                continue;
            }
            if (c.Out.empty() && (events & POLLIN)) {
                char buf[2048];
                const ssize_t n = recv(c.Fd, buf, sizeof(buf), 0);
                if (n <= 0) {
                    Close(i);
                    continue;
                }
                c.In.append(buf, static_cast<size_t>(n));
                if (c.In.find("\r\n\r\n") != std::string::npos)
                    c.Out = Respond(c.In, c.Peer);
                else if (c.In.size() > MaxRequestBytes) {
                    Close(i);
                    continue;
                }
            } else if (!c.Out.empty() && (events & POLLOUT)) {
                const ssize_t n = send(c.Fd, c.Out.data() + c.Sent, c.Out.size() - c.Sent, MSG_NOSIGNAL);
                if (n < 0) {
                    Close(i);
                    continue;
                }
                c.Sent += static_cast<size_t>(n);
                if (c.Sent >= c.Out.size()) {
                    Close(i);
                    continue;
                }
            }
            const auto age = now - c.Since;
            if (age > std::chrono::milliseconds(ConnectionTimeoutMs) ||
                (c.Out.empty() && age > std::chrono::milliseconds(RequestTimeoutMs)))
                Close(i);
        }
        // Every waiting connection is taken at once, so that a flood cannot keep the queue full; one
        // address holds no more than its share, and the rest are closed at once.
        for (size_t taken = 0; (fds[0].revents & POLLIN) && taken < AcceptsPerStep; ++taken) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            const int fd = accept4(Listener, reinterpret_cast<sockaddr *>(&from), &fromLength,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                break;
            char peer[INET_ADDRSTRLEN] = {};
            if (Connections.size() >= MaxConnections ||
                inet_ntop(AF_INET, &from.sin_addr, peer, sizeof(peer)) == nullptr ||
                HeldBy(peer) >= Options.MaxConnectionsPerAddress)
                close(fd);
            else
                Connections.push_back({fd, {}, {}, 0, peer, now});
        }
        HeldCount.store(Connections.size());
        if (EchoSocket >= 0) {
            if (fds[echoIndex].revents & POLLIN)
                TakeEchoAnswers();
            if (now >= NextHostCheck) {
                AskHosts();
                NextHostCheck = now + std::chrono::milliseconds(Options.HostCheckIntervalMs);
            }
        }
    }
};

ListService::ListService() : impl_(std::make_unique<Impl>()) {}

ListService::~ListService() {
    for (const Impl::Connection &c : impl_->Connections)
        close(c.Fd);
    if (impl_->Listener >= 0)
        close(impl_->Listener);
    if (impl_->EchoSocket >= 0)
        close(impl_->EchoSocket);
}

bool ListService::Open(const ListServiceOptions &options) {
    Impl &m = *impl_;
    m.Options = options;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.Port);
    if (inet_pton(AF_INET, options.BindAddress.c_str(), &address.sin_addr) != 1)
        return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        listen(fd, SOMAXCONN) != 0 || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        close(fd);
        return false;
    }
    // The hosts are asked from the service's own address, so that a service on this machine's loopback
    // never sends beyond it.
    if (options.HostCheckIntervalMs > 0) {
        sockaddr_in echoAddress = address;
        echoAddress.sin_port = 0;
        m.EchoSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m.EchoSocket < 0 ||
            bind(m.EchoSocket, reinterpret_cast<sockaddr *>(&echoAddress), sizeof(echoAddress)) != 0) {
            if (m.EchoSocket >= 0)
                close(m.EchoSocket);
            m.EchoSocket = -1;
            close(fd);
            return false;
        }
        m.TokenSource.seed(std::random_device{}());
        m.NextHostCheck = m.Now() + std::chrono::milliseconds(options.HostCheckIntervalMs);
    }
    m.Listener = fd;
    m.BoundPort = ntohs(address.sin_port);
    if (m.Options.PublicUrl.empty())
        m.Options.PublicUrl = BaseAddress() + "play.asp";
    return true;
}

uint16_t ListService::Port() const {
    return impl_->BoundPort;
}

std::string ListService::BaseAddress() const {
    return "http://" + impl_->Options.BindAddress + ":" + std::to_string(impl_->BoundPort) + "/";
}

void ListService::Run(const std::atomic<bool> &stop) {
    while (!stop.load() && impl_->Listener >= 0)
        impl_->Step(20);
}

void ListService::Step(int waitMs) {
    if (impl_->Listener >= 0)
        impl_->Step(waitMs);
}

size_t ListService::Held() const {
    return impl_->HeldCount.load();
}

size_t ListService::Waiting() const {
    // A listening socket's information counts its completed connections not yet accepted.
    tcp_info info{};
    socklen_t length = sizeof(info);
    if (impl_->Listener < 0 || getsockopt(impl_->Listener, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return 0;
    return info.tcpi_unacked;
}

std::vector<ListedGame> ListService::Games() const {
    std::lock_guard<std::mutex> hold(impl_->Lock);
    return impl_->Games;
}

std::vector<std::string> ListService::Requests() const {
    std::lock_guard<std::mutex> hold(impl_->Lock);
    return {impl_->Served.begin(), impl_->Served.end()};
}

void ListService::SetAnswer(std::function<std::string(const std::string &)> answer) {
    std::lock_guard<std::mutex> hold(impl_->Lock);
    impl_->Answer = std::move(answer);
}
