// A two-floor map built in code with players in play who see 800 x 600 around themselves; player 0 is
// this computer's. The world-object tests of things players walk over build on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/game_state.h"
#include "core/players.h"
#include "core/window_layout.h"
#include "tests/support/game_state_test.h"
#include "tests/support/map_fixture.h"

class PlayersOnMap : public GameStateTest {
protected:
    void SetUp() override {
        map_.reset(); // one map at a time: a fixture frees the map globals
        map_ = std::make_unique<MapFixture>(2, 40, 40);
        NetGame = IsServer = SplitScreen = 0;
        FrameTicks = 1;
        LocalPlayer1 = 0;
        LocalPlayer2 = -1;
        ViewPortWidth = 800;
        ViewPortHeight = 600;
        PlayerCount = 0;
    }
    TPlayerRec &AddPlayer(int32_t x, int32_t y, uint8_t floor = 0) {
        TPlayerRec &p = map_->AddTestPlayer(x, y, floor);
        p.ViewOrigin[0] = static_cast<int16_t>(x - 400);
        p.ViewOrigin[1] = static_cast<int16_t>(y - 300);
        p.ViewSize[0] = 800;
        p.ViewSize[1] = 600;
        return p;
    }

    std::unique_ptr<MapFixture> map_;
};
