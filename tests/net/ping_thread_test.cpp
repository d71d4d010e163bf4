// The ping thread over the game list, with stand-in hosts on loopback addresses answering UDP echoes.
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

    // Three hosts on one port at 127.0.0.1, .2 and .3: one answers every echo, one only the first,
    // one none.
    EchoResponder second(WebTestApplication, 1, "127.0.0.2", Host->Port());
    EchoResponder third(WebTestApplication, 0, "127.0.0.3", Host->Port());
    ASSERT_TRUE(second.Ok());
    ASSERT_TRUE(third.Ok());
    ParseGameList(LoopbackGameLine(1, "All") + LoopbackGameLine(2, "One") + LoopbackGameLine(3, "None"));
    PingThreadObj->WaitFor();
    EXPECT_EQ(PingThreadObj->Method(), PingMethod::UdpEcho);
    EXPECT_EQ(Host->Queries(), 3);
    EXPECT_EQ(second.Queries(), 3);
    EXPECT_EQ(third.Queries(), 3);
    EXPECT_EQ(GameList[0].PingCount.load(), 3);
    EXPECT_GE(GameList[0].Ping.load(), 0);
    EXPECT_EQ(GameList[1].PingCount.load(), 1);
    EXPECT_GE(GameList[1].Ping.load(), 0);
    EXPECT_EQ(GameList[2].PingCount.load(), 0);
    EXPECT_EQ(GameList[2].Ping.load(), -1);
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
    PingEchoTimeoutMs = 50;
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
