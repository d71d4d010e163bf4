// The test programs' main: GoogleTest and GoogleMock, and the game's shared state reset before every
// test, with the graphics an earlier test loaded dropped, so that no test's result depends on the tests
// that ran before it in the process. test.sh runs
// the tests in a shuffled order (GTEST_SHUFFLE, GTEST_RANDOM_SEED), printing its seed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/game_reset.h"

namespace {

class FreshGameState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override {
        ResetGameState();
        ReleaseLoadedGraphics();
    }
};

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGameState);
    return RUN_ALL_TESTS();
}
