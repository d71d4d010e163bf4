// The ping thread over the game list, with stand-in hosts on loopback addresses answering UDP echoes.
#include <map>

#include "core/web_events.h"
#include "tests/net/web_list_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string LoopbackGameLine(int lastByte, const std::string &name) {
    char id[40];
    std::snprintf(id, sizeof(id), "127000000%03d01022024101112%04d", lastByte, lastByte);
    std::string hex;
    HexEncode(name, hex);
    return std::string(id) + ";7;200;0;" + hex + ";6;\r\n";
}

TEST_F(WebListTest, RepliesMakeTheMeanPing) {
    const struct {
        std::vector<int32_t> echoes;
        int32_t ping;
    } cases[] = {{{10, 20, 31}, 20}, {{15}, 15}, {{}, -1}, {{0, 0, 1}, 0}};
    ParseGameList(LoopbackGameLine(1, "A"));
    StopPingThread();
    for (const auto &c : cases) {
        GameList[0].Clear();
        GameList[0].IP = "127.0.0.1";
        for (int32_t ms : c.echoes)
            IdIcmpClient1Reply(0, {PingStatus::Echo, ms});
        // Anything but an echo counts for nothing, and neither does an entry outside the list.
        IdIcmpClient1Reply(0, {PingStatus::TimedOut, -1});
        IdIcmpClient1Reply(0, {PingStatus::Stopped, -1});
        IdIcmpClient1Reply(1, {PingStatus::Echo, 5});
        IdIcmpClient1Reply(-1, {PingStatus::Echo, 5});
        EXPECT_EQ(GameList[0].Ping.load(), c.ping);
        EXPECT_EQ(GameList[0].PingCount.load(), static_cast<int32_t>(c.echoes.size()));
    }
}

TEST_F(WebListTest, EveryGameIsPingedThreeTimes) {
    // An empty list: the thread ends at once.
    ParseGameList("");
    ASSERT_NE(PingThreadObj, nullptr);
    PingThreadObj->WaitFor();
    EXPECT_TRUE(PingThreadObj->Finished());
    EXPECT_EQ(Host->Queries(), 0);

    // Stand-in echoes by address: one game answers every echo, one the first only, one none, and one
    // cannot be pinged at all (its attempts end at the first).
    std::map<std::string, int> asked;
    PingEchoStandIn = [&](const std::string &address, const std::atomic<bool> &) -> PingReply {
        const int n = asked[address]++;
        if (address == "127.0.0.1")
            return {PingStatus::Echo, 10 * (n + 1)};
        if (address == "127.0.0.2" && n == 0)
            return {PingStatus::Echo, 7};
        if (address == "127.0.0.4")
            return {PingStatus::Error, -1};
        return {PingStatus::TimedOut, -1};
    };
    ParseGameList(LoopbackGameLine(1, "All") + LoopbackGameLine(2, "One") + LoopbackGameLine(3, "None") +
                  LoopbackGameLine(4, "Unreachable"));
    PingThreadObj->WaitFor();
    EXPECT_EQ(asked, (std::map<std::string, int>{
                         {"127.0.0.1", 3}, {"127.0.0.2", 3}, {"127.0.0.3", 3}, {"127.0.0.4", 1}}));
    const struct { int32_t count, ping; } expected[] = {{3, 20}, {1, 7}, {0, -1}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(GameList[i].PingCount.load(), expected[i].count) << i;
        EXPECT_EQ(GameList[i].Ping.load(), expected[i].ping) << i;
    }

    // The real echo: a host at 127.0.0.1 answering on the fixture's port.
    PingEchoStandIn = nullptr;
    ParseGameList(LoopbackGameLine(1, "Echoes"));
    PingThreadObj->WaitFor();
    EXPECT_EQ(PingThreadObj->Method(), PingMethod::UdpEcho);
    EXPECT_EQ(Host->Queries(), 3);
    EXPECT_EQ(GameList[0].PingCount.load(), 3);
    EXPECT_GE(GameList[0].Ping.load(), 0);
}

// A thread waiting for an echo stops when asked, long before its echo's time-out; a new list replaces
// the old one only once the old thread has ended.
TEST_F(WebListTest, AStopEndsTheWaitForAnEcho) {
    EchoResponder silent(WebTestApplication, 0, "127.0.0.2", Host->Port());
    ASSERT_TRUE(silent.Ok());
    PingEchoTimeoutMs = 600000;
    ParseGameList(LoopbackGameLine(2, "Silent"));
    const auto waitStart = Clock::now();
    while (silent.Queries() == 0 && Clock::now() - waitStart < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(silent.Queries(), 1);
    TPingThread *old = PingThreadObj.get();
    EXPECT_FALSE(old->Finished());

    const auto start = Clock::now();
    PingEchoTimeoutMs = 10000;
    ParseGameList(LoopbackGameLine(1, "Answers"));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60)); // far below the echo's ten minutes
    EXPECT_EQ(silent.Queries(), 1);
    ASSERT_EQ(GameListCount, 1);
    EXPECT_EQ(GameList[0].Name, "Answers");
    PingThreadObj->WaitFor();
    EXPECT_EQ(GameList[0].PingCount.load(), 3);

    PingEchoTimeoutMs = 600000;
    ParseGameList(LoopbackGameLine(2, "Silent"));
    while (silent.Queries() < 2 && Clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto stopStart = Clock::now();
    StopPingThread();
    EXPECT_EQ(PingThreadObj, nullptr);
    EXPECT_LT(Clock::now() - stopStart, std::chrono::seconds(60));
}

} // namespace
