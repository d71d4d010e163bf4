// The fixture of every test of the game's shared state. Many tests share a process (the sharded test
// programs, in an order shuffled for each run): each starts from the state a fresh process has, whatever
// ran before it, and leaves nothing of its own behind; it sets up only what it is about.
//
// The test programs' main resets the same state before every test, fixture or not
// (tests/support/test_main.cpp).
#pragma once

#include <gtest/gtest.h>

#include "core/game_reset.h"

class GameStateTest : public ::testing::Test {
protected:
    GameStateTest() { ResetGameState(); }
    ~GameStateTest() override { ResetGameState(); }
};
