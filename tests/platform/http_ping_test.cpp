// The HTTP client and the pinger against services of our own on 127.0.0.1.
#include "platform/http.h"
#include "platform/ping.h"
#include "tests/support/echo_responder.h"
#include "tests/support/list_service_runner.h"
#include "tests/support/loopback.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Both ends must hold the same sixteen bytes for an echo to count, so the tests hand this one
// value to responder and pinger alike.
const std::array<uint8_t, 16> TestApplication = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Polls until the request's answer arrives (bounded: a minute).
HttpAnswer Await(HttpClient &client) {
    // Poll fills this in place. If the deadline passes first, the same object goes back carrying
    // only the error text set below, so a hung client shows up as a readable failure instead of a
    // stuck test run.
    HttpAnswer answer;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
        if (client.Poll(answer))
            return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    answer.Error = "no answer within a minute";
    return answer;
}

std::string PageAt(uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/play.asp";
}

// Each row goes through the validator alone, with no connection made. The port rows pin the
// limits: 65535 passes, while 0, 65536 and an empty port fail. A query or fragment is refused here
// because a base address must stay one to which a request can append its own query.
TEST(HttpClient, PlainHttpAddressesOnly) {
    const struct {
        const char *url;
        bool ok;
    } cases[] = {
        {"http://127.0.0.1:2351/play.asp", true},
        {"HTTP://list.example.org/games/play.asp", true},
        {"http://host", true},
        {"http://host:65535/", true},
        {"http://host:0/", false},
        {"http://host:65536/", false},
        {"http://host:/", false},
        {"https://host/", false},
        {"ftp://host/", false},
        {"http:///path", false},
        {"http://ho st/", false},
        {"http://host/pa th", false},
        {"http://host/page?action=x", false},
        {"http://host/page#x", false},
        {"http://host/a\r\nX-Injected: 1", false},
        {"http://user@host/", false},
        {"http://-host/", false},
        {"host/play.asp", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsPlainHttpUrl(c.url), c.ok) << c.url;
    // A request adds a query of printable characters.
    EXPECT_TRUE(IsPlainHttpRequest("http://host/play.asp?action=gamelist&ver=200"));
    EXPECT_FALSE(IsPlainHttpRequest("http://host/play.asp?action=x y"));
    EXPECT_FALSE(IsPlainHttpRequest("http://ho st/?a"));
}

TEST(HttpClient, GetsAnAnswerAsHttp10) {
    RunningListService list;
    ASSERT_TRUE(list.Ok());
    HttpClient client;
    // Get returns a non-zero id once a request is accepted; 0 means the address was refused and no
    // answer will follow.
    ASSERT_NE(client.Get(list.Base() + "play.asp?action=iserverlist"), 0u);
    const HttpAnswer answer = Await(client);
    ASSERT_TRUE(answer.Ok) << answer.Error;
    EXPECT_EQ(answer.Status, 200);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(answer.Body.rfind("ISERVERLIST;\r\n", 0), 0u) << answer.Body;
    ASSERT_EQ(list.Service().Requests().size(), 1u);
    EXPECT_EQ(list.Service().Requests()[0], "GET /play.asp?action=iserverlist HTTP/1.0");
}

TEST(HttpClient, FailuresAreReportedNotAnswered) {
    RunningListService list;
    ASSERT_TRUE(list.Ok());
    // Answers at and over the cap, a missing page, nobody listening, a server that never answers.
    list.Service().SetAnswer([](const std::string &target) {
        // The target picks the size: "big" gives 1001 bytes, one over the 1000-byte cap set below,
        // and "fits" gives exactly 1000, which must still succeed.
        return std::string(target.find("big") != std::string::npos ? 1001 : 1000, 'x');
    });
    uint16_t silentPort = 0;
    // Fills in the port and returns a descriptor the test owns. It stays open through the loop so
    // that the silent row waits out its time-out, and is closed at the end.
    const int silent = SilentLoopbackListener(silentPort);
    ASSERT_GE(silent, 0);
    // Only the silent server waits out its time-out: the others answer or refuse at once, however busy
    // the machine, so they get a time-out no loaded machine reaches.
    const struct {
        std::string url;
        uint32_t timeoutMs;
        bool ok;
    } cases[] = {
        {list.Base() + "fits", 30000, true},
        {list.Base() + "big", 30000, false},
        {PageAt(UnusedLoopbackPort(SOCK_STREAM)), 30000, false},
        {PageAt(silentPort), 200, false},
    };
    for (const auto &c : cases) {
        HttpOptions options;
        options.MaxBodyBytes = 1000;
        options.TimeoutMs = c.timeoutMs;
        // Options are given at construction, so each row needs a client of its own to have its own
        // time-out.
        HttpClient client(options);
        ASSERT_NE(client.Get(c.url), 0u) << c.url;
        const HttpAnswer answer = Await(client);
        EXPECT_EQ(answer.Ok, c.ok) << c.url << ": " << answer.Error;
        if (!c.ok) {
            EXPECT_TRUE(answer.Body.empty());
        }
    }
    HttpClient client;
    // The space makes the address invalid, so the request is refused at once instead of failing
    // later through Poll.
    EXPECT_EQ(client.Get("http://host/x y"), 0u);
    close(silent);
}

TEST(Pinger, UdpEchoAnsweredByTheGamePort) {
    EchoResponder host(TestApplication);
    ASSERT_TRUE(host.Ok());
    Pinger pinger({host.Port(), TestApplication}, PingMethod::UdpEcho);
    ASSERT_EQ(pinger.Method(), PingMethod::UdpEcho);
    std::atomic<bool> stop{false};
    for (int i = 0; i < 3; ++i) {
        const PingReply reply = pinger.Echo("127.0.0.1", 10000, stop);
        EXPECT_EQ(reply.Status, PingStatus::Echo);
        EXPECT_GE(reply.RoundTripMs, 0);
    }
    // Counted before the stranger below sends anything, so the three queries are exactly those of
    // the loop.
    EXPECT_EQ(host.Queries(), 3);
    // Another program's answer (another application) is no echo of ours.
    std::array<uint8_t, 16> other = TestApplication;
    // Flipping every bit of the first byte turns 1 into 254, which is enough to make the two
    // applications differ.
    other[0] ^= 0xFF;
    Pinger stranger({host.Port(), other}, PingMethod::UdpEcho);
    EXPECT_EQ(stranger.Echo("127.0.0.1", 50, stop).Status, PingStatus::TimedOut);
    EXPECT_EQ(pinger.Echo("not an address", 50, stop).Status, PingStatus::Error);
}

TEST(Pinger, IcmpEchoWhereTheSystemAllowsIt) {
    std::atomic<bool> stop{false};
    int tried = 0;
    for (PingMethod method : {PingMethod::IcmpDatagram, PingMethod::IcmpRaw}) {
        Pinger pinger({}, method);
        // The constructor reports a method the system refuses as None, so the test skips it
        // instead of failing on machines without ICMP rights.
        if (pinger.Method() == PingMethod::None)
            continue; // not permitted here
        ++tried;
        const PingReply reply = pinger.Echo("127.0.0.1", 10000, stop);
        EXPECT_EQ(reply.Status, PingStatus::Echo) << PingMethodName(method);
    }
    // The automatic choice takes the first allowed method, and UDP echo always is.
    Pinger automatic({});
    EXPECT_NE(automatic.Method(), PingMethod::None);
    // With neither ICMP method permitted, the automatic choice must fall back to UDP; if at least
    // one was, it must not have picked UDP.
    if (tried == 0)
        EXPECT_EQ(automatic.Method(), PingMethod::UdpEcho);
    else
        EXPECT_NE(automatic.Method(), PingMethod::UdpEcho);
}

TEST(Pinger, SilentHostTimesOutAndAStopEndsTheWait) {
    // The zero makes the responder count queries without answering them.
    EchoResponder silent(TestApplication, 0);
    ASSERT_TRUE(silent.Ok());
    Pinger pinger({silent.Port(), TestApplication}, PingMethod::UdpEcho);
    std::atomic<bool> stop{false};
    EXPECT_EQ(pinger.Echo("127.0.0.1", 30, stop).Status, PingStatus::TimedOut);

    // A long time-out: only the stop flag ends the wait, long before the time-out.
    PingReply reply;
    const auto start = Clock::now();
    // The lambda writes reply from the other thread, so it may be read only after the join.
    std::thread waiter([&] { reply = pinger.Echo("127.0.0.1", 600000, stop); });
    // The timed-out ping above was query one, so a count of two shows that the second ping is on
    // its way and the stop interrupts a real wait. The ten-second bound keeps a lost packet from
    // hanging the loop.
    while (silent.Queries() < 2 && Clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop.store(true);
    waiter.join();
    EXPECT_EQ(reply.Status, PingStatus::Stopped);
    // The ping's own time-out is 600000 ms, ten minutes, so ending within one minute can only be
    // due to the flag.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
}

} // namespace
