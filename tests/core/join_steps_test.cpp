// The way of --join to a game on a clock of the test's own: the look-up of a name and the search at the
// address are each given up exactly when their time has run, the search's time counted from its start.
#include "core/join_steps.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace {

using TNext = TJoinSteps::TNext;

// A name server that answers only when the test says so, on the test's own thread.
struct FakeNameServer {
    std::vector<std::function<void()>> Waiting;
    uint32_t Address = 0x0700000Au; // 10.0.0.7
    std::string Error;
    bool RefuseThreads = false;

    IPv4NameLookup::Resolver Resolver() {
        return [this](const std::string &, uint32_t &address, std::string &error) {
            address = Address;
            error = Error;
        };
    }
    IPv4NameLookup::ThreadStarter Starter() {
        return [this](std::function<void()> work) {
            if (RefuseThreads)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            Waiting.push_back(std::move(work));
        };
    }
    void Answer() {
        for (auto &work : Waiting)
            work();
        Waiting.clear();
    }
};

struct JoinStepsTest : testing::Test {
    uint32_t Now = 0xFFFFF000u; // the give-ups hold across the tick count's wrap
    FakeNameServer Names;
    TJoinSteps Steps{[this] { return Now; }, Names.Resolver(), Names.Starter()};
};

TEST_F(JoinStepsTest, ALookUpWithNoAnswerIsGivenUpWhenItsTimeHasRun) {
    EXPECT_EQ(Steps.Begin("host.example", 5000).Next, TNext::LookUp);
    Now += 4999;
    EXPECT_EQ(Steps.Watch(false, false).Next, TNext::Wait);
    Now += 1;
    const TJoinSteps::TStep step = Steps.Watch(false, false);
    EXPECT_EQ(step.Next, TNext::GiveUp);
    EXPECT_EQ(step.Reason, "host.example: no answer from the name server within 5000 ms");
    EXPECT_FALSE(Steps.Active());
    Names.Answer(); // a late answer changes nothing
    EXPECT_EQ(Steps.Watch(false, false).Next, TNext::Wait);
}

TEST_F(JoinStepsTest, TheSearchGetsItsWholeTimeAfterTheLookUp) {
    Steps.Begin("host.example", 5000);
    Now += 4000;
    Names.Answer();
    const TJoinSteps::TStep found = Steps.Watch(false, false);
    ASSERT_EQ(found.Next, TNext::Search);
    EXPECT_EQ(found.Address, "10.0.0.7");
    Steps.Searching(found.Address, 2350);
    Now += 4999;
    EXPECT_EQ(Steps.Watch(false, false).Next, TNext::Wait);
    Now += 1;
    const TJoinSteps::TStep step = Steps.Watch(false, false);
    EXPECT_EQ(step.Next, TNext::GiveUp);
    EXPECT_EQ(step.Reason, "no game answered at 10.0.0.7 port 2350 within 5000 ms");
}

TEST_F(JoinStepsTest, TheSearchEndsJoinedOrToldWhetherAGameAnswered) {
    ASSERT_EQ(Steps.Begin("127.0.0.1", 800).Next, TNext::Search);
    EXPECT_TRUE(Names.Waiting.empty()) << "an address is not looked up";
    Steps.Searching("127.0.0.1", 43001);
    Now += 800;
    EXPECT_EQ(Steps.Watch(false, true).Reason,
              "the game at 127.0.0.1 port 43001 could not be joined within 800 ms");

    Steps.Begin("127.0.0.1", 800);
    Steps.Searching("127.0.0.1", 43001);
    Now += 799;
    EXPECT_EQ(Steps.Watch(true, true).Next, TNext::Joined);
    Now += 10000;
    EXPECT_EQ(Steps.Watch(false, false).Next, TNext::Wait) << "a join is never given up afterwards";
}

TEST_F(JoinStepsTest, NumbersThatAreNoAddressAndFailedLookUpsAreGivenUpAtOnce) {
    for (const char *numbers : {"192.168.010.1", "1.2.3", "2350", "0x7f.0.0.1"}) {
        const TJoinSteps::TStep step = Steps.Begin(numbers, 5000);
        EXPECT_EQ(step.Next, TNext::GiveUp) << numbers;
        EXPECT_EQ(step.Reason, std::string(numbers) + " is no IPv4 address");
    }
    EXPECT_TRUE(Names.Waiting.empty()) << "no name server asked about numbers";
    // Nor is a game searched at an address no computer is reached at, typed or a name server's answer
    // (one that blocks a name answers 0.0.0.0).
    for (const char *nowhere : {"0.0.0.0", "0.1.2.3", "224.0.0.1", "255.255.255.255"}) {
        const TJoinSteps::TStep step = Steps.Begin(nowhere, 5000);
        EXPECT_EQ(step.Next, TNext::GiveUp) << nowhere;
        EXPECT_EQ(step.Reason, std::string(nowhere) + " is the address of no computer");
    }
    Names.Address = 0;
    Steps.Begin("blocked.example", 5000);
    Names.Answer();
    EXPECT_EQ(Steps.Watch(false, false).Reason, "blocked.example: 0.0.0.0 is the address of no computer");
    Names.Address = 0x0700000Au;

    Names.Error = "no computer of that name";
    Steps.Begin("nohost.example", 5000);
    Names.Answer();
    EXPECT_EQ(Steps.Watch(false, false).Reason, "nohost.example: no computer of that name");

    Names.RefuseThreads = true;
    Steps.Begin("host.example", 5000);
    const TJoinSteps::TStep step = Steps.Watch(false, false);
    EXPECT_EQ(step.Next, TNext::GiveUp);
    EXPECT_NE(step.Reason.find("host.example: the name could not be looked up"), std::string::npos)
        << step.Reason;
}

} // namespace
