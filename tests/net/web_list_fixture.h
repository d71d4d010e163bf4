// The web game list's tests start from empty lists, ping by UDP echo with a short time-out, and have
// every listed game at 127.0.0.x answered by a stand-in host of their own.
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "core/settings.h"
#include "net/ping_thread.h"
#include "net/web_game_list.h"
#include "tests/support/echo_responder.h"
#include "tests/support/game_state_test.h"
#include "tests/support/loopback.h"

inline const std::array<uint8_t, 16> WebTestApplication = {0xD5, 0x4B, 0x10, 0x07, 0x5E, 0xB1, 0x22, 0x9A,
                                                           0x41, 0x0C, 0x73, 0xE8, 0x19, 0x66, 0xA0, 0x3D};

class WebListTest : public GameStateTest {
protected:
    void SetUp() override {
        ResetWebList();
        Host = std::make_unique<EchoResponder>(WebTestApplication);
        ASSERT_TRUE(Host->Ok());
        PingMethodChoice = PingMethod::UdpEcho;
        PingEchoTarget = {Host->Port(), WebTestApplication};
        // Long enough for a loaded machine: a host that answers is never taken for a silent one.
        PingEchoTimeoutMs = 10000;
    }
    void TearDown() override { GameConfig.GameListAddress = DefaultGameListAddress; }

    // Runs the main loop's share of the web list until done() holds (bounded: ten seconds).
    template <typename Done> bool PollUntil(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            PollWebAnswers();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // An address on 127.0.0.1 where nobody listens.
    static std::string ClosedPortUrl() {
        return "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort(SOCK_STREAM)) + "/play.asp";
    }

    std::unique_ptr<EchoResponder> Host;
};
