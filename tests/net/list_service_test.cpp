// The project's web game-list service: a game belongs to the address that created it, so that only its
// host changes, withdraws or re-creates it, and a full list refuses new games instead of dropping listed
// ones. Neither one address nor a few dozen can take every connection, a request that does not arrive
// is closed soon, and a game whose host stopped answering its own echo is dropped. The answers keep the
// protocol the game speaks, and the program says what is wrong with its command line.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/session_object.h"
#include "platform/discovery.h"
#include "tests/support/echo_responder.h"
#include "tests/support/list_service_runner.h"
#include "tests/support/loopback.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/list_service.h"

namespace {

std::string Create(const std::string &id, const std::string &mpl = "7") {
    return "/play.asp?action=create&ID=" + id + "&mpl=" + mpl + "&ver=200&mpi=0&gn=41";
}
std::string Change(const std::string &id, int slots) {
    return "/play.asp?action=change&server=" + id + "&freeslots=" + std::to_string(slots);
}
std::string Exit(const std::string &id) {
    return "/play.asp?action=exit&server=" + id;
}

// A game ID: the host's address as twelve digits, a time and four digits that tell the games apart.
std::string Id(int n, const std::string &address = "127000000001") {
    std::string tail = std::to_string(n);
    return address + "010220241011" + std::string(6 - tail.size(), '0') + tail;
}

// Waits (bounded: twenty seconds, for a loaded machine) until done() holds.
template <typename Done> bool WaitUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

constexpr const char *Host = "192.0.2.10", *Other = "192.0.2.66";

TEST(ListService, AGameIsChangedAndWithdrawnOnlyFromTheAddressThatCreatedIt) {
    ListServiceOptions options;
    std::vector<ListedGame> games;
    struct Step {
        const char *Name;
        std::string Target, From, Answer;
        size_t Games;
        int FreeSlots; // of the first game; -1 when none is listed
    };
    const Step steps[] = {
        {"created", Create(Id(1)), Host, "CREATED;\r\n", 1, 6},
        {"changed by its host", Change(Id(1), 3), Host, "CHANGED;\r\n", 1, 3},
        {"changed by another", Change(Id(1), 0), Other, "ERROR;\r\n", 1, 3},
        {"withdrawn by another", Exit(Id(1)), Other, "ERROR;\r\n", 1, 3},
        {"created again by another", Create(Id(1), "2"), Other, "ERROR;\r\n", 1, 3},
        {"created again by its host", Create(Id(1), "4"), Host, "CREATED;\r\n", 1, 3},
        {"a game nobody listed", Change(Id(2), 1), Host, "ERROR;\r\n", 1, 3},
        {"withdrawn by its host", Exit(Id(1)), Host, "EXITED;\r\n", 0, -1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.Name);
        EXPECT_EQ(ListServiceAnswer(s.Target, options, games, s.From), s.Answer);
        ASSERT_EQ(games.size(), s.Games);
        if (s.FreeSlots >= 0) {
            EXPECT_EQ(games[0].FreeSlots, s.FreeSlots);
            EXPECT_EQ(games[0].Owner, Host);
        }
    }
}

TEST(ListService, AFullListRefusesNewGamesAndKeepsTheListedOnes) {
    ListServiceOptions options;
    options.MaxGames = 4;
    options.MaxGamesPerAddress = 3;
    std::vector<ListedGame> games;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ListServiceAnswer(Create(Id(i)), options, games, Host), "CREATED;\r\n");
    // One address holds no more than its share.
    EXPECT_EQ(ListServiceAnswer(Create(Id(3)), options, games, Host), "ERROR;\r\n");
    EXPECT_EQ(ListServiceAnswer(Create(Id(4)), options, games, Other), "CREATED;\r\n");
    // The list is full: the next create is refused, the first game stays listed.
    EXPECT_EQ(ListServiceAnswer(Create(Id(5)), options, games, "192.0.2.77"), "ERROR;\r\n");
    ASSERT_EQ(games.size(), 4u);
    EXPECT_EQ(games[0].ID, Id(0));
    // A game withdrawn makes room again.
    EXPECT_EQ(ListServiceAnswer(Exit(Id(0)), options, games, Host), "EXITED;\r\n");
    EXPECT_EQ(ListServiceAnswer(Create(Id(5)), options, games, "192.0.2.77"), "CREATED;\r\n");
    const std::string list = ListServiceAnswer("/play.asp?action=gamelist&ver=200", options, games, Other);
    EXPECT_EQ(list.rfind("GAMELIST;\r\n\n", 0), 0u);
    EXPECT_NE(list.find(Id(5) + ";7;200;0;41;6;\r\n"), std::string::npos) << list;
}

// A connection to the service on 127.0.0.1 from the loopback address `from`, whose sends and receives
// give up after `seconds`; -1 when it could not be made.
int ConnectFrom(const std::string &from, uint16_t port, int seconds) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    timeval limit{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    sockaddr_in local{}, to{};
    local.sin_family = to.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0 ||
        connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof(to)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One GET to the service on 127.0.0.1 from the loopback address `from`; the answer's body.
std::string GetFrom(const std::string &from, uint16_t port, const std::string &target) {
    const int fd = ConnectFrom(from, port, 5);
    if (fd < 0)
        return {};
    std::string answer;
    const std::string request = "GET " + target + " HTTP/1.0\r\n\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buf[1024];
        for (int i = 0; i < 100; ++i) {
            const ssize_t n = recv(fd, buf, sizeof(buf), 0);
            if (n <= 0)
                break;
            answer.append(buf, static_cast<size_t>(n));
        }
    }
    close(fd);
    const size_t body = answer.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : answer.substr(body + 4);
}

TEST(ListService, TheServiceTellsRequestersApartByTheAddressTheyComeFrom) {
    RunningListService list;
    ASSERT_TRUE(list.Ok());
    const uint16_t port = list.Service().Port();
    ASSERT_EQ(GetFrom("127.0.0.1", port, Create(Id(1))), "CREATED;\r\n");
    EXPECT_EQ(GetFrom("127.0.0.2", port, Change(Id(1), 0)), "ERROR;\r\n");
    EXPECT_EQ(GetFrom("127.0.0.2", port, Exit(Id(1))), "ERROR;\r\n");
    ASSERT_EQ(list.Service().Games().size(), 1u);
    EXPECT_EQ(list.Service().Games()[0].FreeSlots, 6);
    EXPECT_EQ(list.Service().Games()[0].Owner, "127.0.0.1");
    EXPECT_EQ(GetFrom("127.0.0.1", port, Exit(Id(1))), "EXITED;\r\n");
    EXPECT_TRUE(list.Service().Games().empty());
}

// Connections from one loopback address to the service that send nothing and are opened again as soon
// as the service closes them, for as long as the object lives (at most a minute).
class ConnectionFlood {
public:
    ConnectionFlood(const std::string &from, uint16_t port, size_t count)
        : thread_([this, from, port, count] { Run(from, port, count); }) {}
    ~ConnectionFlood() {
        stop_.store(true);
        thread_.join();
    }
    // Connections made so far, those opened again included.
    int Opened() const { return opened_.load(); }

private:
    void Run(const std::string &from, uint16_t port, size_t count) {
        std::vector<int> fds(count, -1);
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!stop_.load() && std::chrono::steady_clock::now() < end) {
            for (int &fd : fds) {
                if (fd >= 0 || stop_.load())
                    continue;
                fd = ConnectFrom(from, port, 1);
                if (fd >= 0)
                    opened_.fetch_add(1);
            }
            std::vector<pollfd> polled;
            for (int fd : fds)
                polled.push_back({fd, POLLIN, 0});
            if (poll(polled.data(), polled.size(), 10) <= 0)
                continue;
            for (size_t i = 0; i < fds.size(); ++i) {
                char c;
                if (fds[i] >= 0 && polled[i].revents != 0 && recv(fds[i], &c, 1, 0) <= 0) {
                    close(fds[i]);
                    fds[i] = -1;
                }
            }
        }
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> opened_{0};
    std::thread thread_;
};

TEST(ListService, OneAddressHoldingManyConnectionsLeavesTheOthersServed) {
    RunningListService list;
    ASSERT_TRUE(list.Ok());
    const uint16_t port = list.Service().Port();
    ASSERT_EQ(GetFrom("127.0.0.1", port, Create(Id(1))), "CREATED;\r\n");
    // More connections than the service holds at all, re-opened as it closes them: the flood is under way
    // once as many again have been opened.
    ConnectionFlood flood("127.0.0.2", port, 40);
    ASSERT_TRUE(WaitUntil([&] { return flood.Opened() >= 80; }));
    int answered = 0;
    for (int i = 0; i < 10; ++i)
        if (GetFrom("127.0.0.1", port, "/play.asp?action=gamelist&ver=200").rfind("GAMELIST;\r\n", 0) == 0)
            ++answered;
    EXPECT_EQ(answered, 10);
}

// The listed game of the given ID as the service holds it; none when it is not listed.
std::optional<ListedGame> Listed(ListService &service, const std::string &id) {
    for (const ListedGame &g : service.Games())
        if (g.ID == id)
            return g;
    return std::nullopt;
}

// A host's echo at a loopback address and port, answering each query as the rule says: from another
// address (a host with two: the game of a computer's network address answers a service on 127.0.0.1
// from 127.0.0.1), from another port, under another kind, or only one query in `Every`.
struct AnswerRule {
    const char *From = nullptr; // the address answered from; null: the one asked
    bool OtherPort = false;     // from another port than the one asked
    uint8_t Kind = discovery::KindEcho;
    int Every = 1;
};

class Answerer {
public:
    Answerer(const char *at, uint16_t port, AnswerRule rule) : rule_(rule) {
        in_ = Bound(at, port);
        out_ = rule.From == nullptr && !rule.OtherPort
                   ? -1
                   : Bound(rule.From ? rule.From : at, rule.OtherPort ? 0 : port);
        if (Ok())
            thread_ = std::thread([this] { Run(); });
    }
    ~Answerer() {
        stop_.store(true);
        if (thread_.joinable())
            thread_.join();
        for (int fd : {in_, out_})
            if (fd >= 0)
                close(fd);
    }
    bool Ok() const { return in_ >= 0 && (out_ >= 0 || (rule_.From == nullptr && !rule_.OtherPort)); }
    int Queries() const { return queries_.load(); }

private:
    static int Bound(const char *address, uint16_t port) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, address, &a.sin_addr);
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0)
            return fd;
        if (fd >= 0)
            close(fd);
        return -1;
    }
    void Run() {
        while (!stop_.load()) {
            pollfd p{in_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0)
                continue;
            uint8_t packet[discovery::QuerySize];
            sockaddr_in sender{};
            socklen_t length = sizeof(sender);
            const ssize_t n =
                recvfrom(in_, packet, sizeof(packet), 0, reinterpret_cast<sockaddr *>(&sender), &length);
            if (n != static_cast<ssize_t>(discovery::QuerySize) || packet[5] != discovery::KindEcho)
                continue;
            if (queries_.fetch_add(1) % rule_.Every != 0)
                continue;
            std::memcpy(packet, discovery::AnswerMagic, 4);
            packet[5] = rule_.Kind;
            sendto(out_ >= 0 ? out_ : in_, packet, discovery::EchoAnswerSize, 0,
                   reinterpret_cast<sockaddr *>(&sender), length);
        }
    }
    AnswerRule rule_;
    int in_ = -1, out_ = -1;
    std::atomic<int> queries_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(ListService, AGameWhoseHostStopsAnsweringIsDroppedWhileIdleOnesStay) {
    // Three hosts answer the game's echo on the same game port: one all along, one from another address
    // than the one asked, neither asking the service for anything after its create; the third answers
    // only once, as a host that crashed after its game was listed.
    EchoResponder idle(GameApplicationId);
    ASSERT_TRUE(idle.Ok());
    EchoResponder crashed(GameApplicationId, 1, "127.0.0.3", idle.Port());
    ASSERT_TRUE(crashed.Ok());
    Answerer twoAddresses("127.0.0.5", idle.Port(), {.From = "127.0.0.6"});
    ASSERT_TRUE(twoAddresses.Ok());
    // The service's clock is the test's: each ask comes when the test moves it on.
    std::atomic<int64_t> nowMs{0};
    ListServiceOptions options;
    options.GamePort = idle.Port();
    options.Clock = [&nowMs] {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load()));
    };
    ASSERT_EQ(options.HostCheckSilentAsks, 3);
    RunningListService list(options);
    ASSERT_TRUE(list.Ok());
    const uint16_t port = list.Service().Port();
    const std::string idleId = Id(1), crashedId = Id(2, "127000000003"), twoId = Id(3, "127000000005");
    ASSERT_EQ(GetFrom("127.0.0.1", port, Create(idleId)), "CREATED;\r\n");
    ASSERT_EQ(GetFrom("127.0.0.3", port, Create(crashedId)), "CREATED;\r\n");
    ASSERT_EQ(GetFrom("127.0.0.5", port, Create(twoId)), "CREATED;\r\n");

    nowMs += options.HostCheckIntervalMs;
    for (int ask = 1; ask <= 6; ++ask) {
        SCOPED_TRACE("ask " + std::to_string(ask));
        // The crashed host answered the first ask only; three silent asks later its game is gone.
        const int silent = ask - 1;
        const bool dropped = silent > options.HostCheckSilentAsks;
        ASSERT_TRUE(WaitUntil([&] {
            const auto i = Listed(list.Service(), idleId), c = Listed(list.Service(), crashedId),
                       t = Listed(list.Service(), twoId);
            return idle.Queries() == ask && twoAddresses.Queries() == ask &&
                   crashed.Queries() == std::min(ask, 4) && i && i->SilentAsks == 0 && t &&
                   t->SilentAsks == 0 && (dropped ? !c : c && c->SilentAsks == silent);
        }));
        nowMs += options.HostCheckIntervalMs;
    }
    ASSERT_EQ(list.Service().Games().size(), 2u);
    EXPECT_FALSE(Listed(list.Service(), crashedId));
}

TEST(ListService, TheServiceKeepsOnlyTheLatestRequestLinesItIsAskedToKeep) {
    for (const size_t kept : {size_t{0}, size_t{3}}) {
        SCOPED_TRACE(kept);
        ListServiceOptions options;
        options.RequestsKept = kept;
        RunningListService list(options);
        ASSERT_TRUE(list.Ok());
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(GetFrom("127.0.0.1", list.Service().Port(), "/play.asp?action=x" + std::to_string(i)),
                      "ERROR;\r\n");
        const std::vector<std::string> lines = list.Service().Requests();
        ASSERT_EQ(lines.size(), kept);
        if (kept > 0) {
            EXPECT_EQ(lines.front(), "GET /play.asp?action=x2 HTTP/1.0");
            EXPECT_EQ(lines.back(), "GET /play.asp?action=x4 HTTP/1.0");
        }
    }
}

// Options whose clock stands still where the test puts it, and that ask no host for its echo.
ListServiceOptions StillClock(std::atomic<int64_t> &nowMs) {
    ListServiceOptions options;
    options.HostCheckIntervalMs = 0;
    options.Clock = [&nowMs] {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load()));
    };
    return options;
}

// True when the service closed the connection (the end of its stream waits to be read).
bool ClosedByService(int fd) {
    pollfd p{fd, POLLIN, 0};
    char c;
    return poll(&p, 1, 5000) == 1 && recv(fd, &c, 1, MSG_DONTWAIT) == 0;
}
// True when the connection is still open and silent.
bool StillOpen(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
}

TEST(ListService, AllWaitingConnectionsAreTakenAtOnceUpToEachAddresssShare) {
    std::atomic<int64_t> nowMs{0};
    ListService service;
    ASSERT_TRUE(service.Open(StillClock(nowMs)));
    std::vector<int> first, second;
    for (int i = 0; i < 6; ++i)
        first.push_back(ConnectFrom("127.0.0.2", service.Port(), 5));
    for (int i = 0; i < 2; ++i)
        second.push_back(ConnectFrom("127.0.0.3", service.Port(), 5));
    ASSERT_TRUE(WaitUntil([&] { return service.Waiting() == 8; }));
    // One pass takes every waiting connection; the address that asks for more than its 4 has the rest
    // closed at once.
    service.Step(0);
    EXPECT_EQ(service.Held(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i < 4 ? StillOpen(first[i]) : ClosedByService(first[i]), true) << i;
    for (int fd : second)
        EXPECT_TRUE(StillOpen(fd));
    for (const auto &fds : {first, second})
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
}

TEST(ListService, ARequestNotWhollyArrivedIsClosedSoonerThanAServedOne) {
    std::atomic<int64_t> nowMs{0};
    ListServiceOptions options = StillClock(nowMs);
    options.RequestsKept = 4;
    ListService service;
    ASSERT_TRUE(service.Open(options));
    // An answer far larger than the connection buffers hold, to a requester that reads none of it.
    service.SetAnswer([](const std::string &) { return std::string(32 << 20, 'x'); });
    const int half = ConnectFrom("127.0.0.2", service.Port(), 5);
    const int served = ConnectFrom("127.0.0.3", service.Port(), 5);
    ASSERT_GE(half, 0);
    ASSERT_GE(served, 0);
    const std::string part = "GET /play.asp?action=gamel",
                      whole = "GET /play.asp?action=gamelist HTTP/1.0\r\n\r\n";
    ASSERT_EQ(send(half, part.data(), part.size(), MSG_NOSIGNAL), static_cast<ssize_t>(part.size()));
    ASSERT_EQ(send(served, whole.data(), whole.size(), MSG_NOSIGNAL), static_cast<ssize_t>(whole.size()));
    for (int i = 0; i < 2000 && !(service.Held() == 2 && service.Requests().size() == 1); ++i)
        service.Step(5);
    ASSERT_EQ(service.Held(), 2u);
    ASSERT_EQ(service.Requests().size(), 1u);
    nowMs = 1001;
    service.Step(0);
    EXPECT_EQ(service.Held(), 1u);
    EXPECT_TRUE(ClosedByService(half));
    nowMs = 3001;
    service.Step(0);
    EXPECT_EQ(service.Held(), 0u);
    close(half);
    close(served);
}

TEST(ListService, AFewDozenAddressesHoldingIdleRequestsLeaveAnHonestAskerServed) {
    // The clock stands still: no idle connection is ever closed for its time.
    std::atomic<int64_t> nowMs{0};
    RunningListService list(StillClock(nowMs));
    ASSERT_TRUE(list.Ok());
    const uint16_t port = list.Service().Port();
    std::vector<int> idle;
    const std::string part = "GET /play.asp?action=gamel";
    for (int address = 1; address <= 30; ++address)
        for (int i = 0; i < 4; ++i) {
            const int fd = ConnectFrom("127.0.1." + std::to_string(address), port, 5);
            if (fd >= 0) {
                idle.push_back(fd);
                send(fd, part.data(), part.size(), MSG_NOSIGNAL);
            }
        }
    ASSERT_EQ(idle.size(), 120u);
    EXPECT_TRUE(WaitUntil([&] { return list.Service().Held() == 120; }));
    int answered = 0;
    for (int i = 0; i < 10; ++i)
        if (GetFrom("127.0.0.1", port, "/play.asp?action=gamelist&ver=200").rfind("GAMELIST;\r\n", 0) == 0)
            ++answered;
    EXPECT_EQ(answered, 10);
    for (int fd : idle)
        close(fd);
}

TEST(ListService, AnEchoAnswerKeepsOnlyTheGameItWasAskedFor) {
    // Two games are listed at 127.0.0.11, and the host there answers the ask for one of them only (the
    // first of each round); the hosts of the others answer from another port than the one asked, or
    // under another kind than the echo. None of these answers keeps another game listed.
    const uint16_t gamePort = UnusedLoopbackPort(SOCK_DGRAM);
    Answerer shared("127.0.0.11", gamePort, {.Every = 2});
    Answerer otherPort("127.0.0.12", gamePort, {.OtherPort = true});
    Answerer otherKind("127.0.0.13", gamePort, {.Kind = discovery::KindSession});
    for (const Answerer *a : {&shared, &otherPort, &otherKind})
        ASSERT_TRUE(a->Ok());
    std::atomic<int64_t> nowMs{0};
    ListServiceOptions options = StillClock(nowMs);
    options.HostCheckIntervalMs = 1000;
    options.GamePort = gamePort;
    RunningListService list(options);
    ASSERT_TRUE(list.Ok());
    const uint16_t port = list.Service().Port();
    const std::string kept = Id(1, "127000000011");
    const std::vector<std::string> dropped = {Id(2, "127000000011"), Id(3, "127000000012"),
                                              Id(4, "127000000013")};
    ASSERT_EQ(GetFrom("127.0.0.11", port, Create(kept)), "CREATED;\r\n");
    for (const std::string &id : dropped)
        ASSERT_EQ(GetFrom("127.0.0." + std::to_string(std::stoi(id.substr(9, 3))), port, Create(id)),
                  "CREATED;\r\n");
    for (int ask = 1; ask <= 4; ++ask) {
        SCOPED_TRACE("ask " + std::to_string(ask));
        nowMs += options.HostCheckIntervalMs;
        const bool gone = ask > options.HostCheckSilentAsks;
        ASSERT_TRUE(WaitUntil([&] {
            const auto k = Listed(list.Service(), kept);
            bool others = true;
            for (const std::string &id : dropped) {
                const auto g = Listed(list.Service(), id);
                others = others && (gone ? !g : g && g->SilentAsks == ask);
            }
            return shared.Queries() == (gone ? 2 * ask - 1 : 2 * ask) &&
                   otherPort.Queries() == std::min(ask, 3) && otherKind.Queries() == std::min(ask, 3) && k &&
                   k->SilentAsks == 0 && others;
        }));
    }
    EXPECT_EQ(list.Service().Games().size(), 1u);
}

TEST(ListService, TheCommandLineAnswersHelpAndRefusesBadOptions) {
    struct Case {
        std::string Args;
        int Status;
        std::vector<std::string> Says;
    };
    const Case cases[] = {
        {"--help", 0, {"usage: list_service", "--check-interval"}},
        {"--port 43001abc", 2, {"usage: list_service", "--port needs a port from 1 to 65535"}},
        {"--colour red", 2, {"usage: list_service", "unknown option --colour"}},
        {"--name", 2, {"usage: list_service", "--name needs a value"}},
        {"--check-interval 5s", 2, {"usage: list_service", "--check-interval needs seconds"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Args);
        TempDir dir;
        EXPECT_EQ(WaitProgram(StartTool(dir, "list_service", c.Args, "run.log"), 20000), c.Status);
        const std::string said = ReadTextFile(dir.File("run.log"));
        for (const std::string &text : c.Says)
            EXPECT_NE(said.find(text), std::string::npos) << said;
    }
}

} // namespace
