// A level in play on a small map built in code: one open floor, players created as a game creates them,
// keys held through the key table and ticks run through the game frame.
#pragma once

#include <cstring>
#include <memory>

#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/player_controls.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/tutorial.h"
#include "core/window_layout.h"
#include "tests/support/map_fixture.h"

class PlayFixture {
public:
    // A floor of width x height cells whose walk space is `walk` (the whole floor by default).
    explicit PlayFixture(uint32_t width = 40, uint32_t height = 40, uint32_t world = 0)
        : map_(std::make_unique<MapFixture>(1, width, height, world)) {
        InitWindowLayout();
        TutorialReset();
        NetGame = IsServer = SplitScreen = 0;
        InGameMenu = ChatInput = 0;
        GameConfig = TGameConfig{};
        SetDefaultKeyBindings();
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        MouseState = TMouseState{};
        FrameTicks = 1;
        GameTime = 0;
        LocalPlayer1 = 0;
        LocalPlayer2 = -1;
        RandSeed = 4242;
        FreePlayers();
        PlayerCount = 0;
    }
    ~PlayFixture() { FreePlayers(); }

    MapFixture &Map() { return *map_; }
    void OpenFloor() {
        Map().AddWalkRect(0, {0, 0, static_cast<int32_t>(MapWidth * CellSize) - 1,
                              static_cast<int32_t>(MapHeight * CellSize) - 1});
    }

    // A hero created as a game creates it, steered by `device` (0 mouse, 3 keyboard only).
    TPlayerRec &AddHero(int32_t x, int32_t y, uint16_t device, int heroClass = 1) {
        GameConfig.Device1 = device;
        AddPlayer("Hero", false, 0, heroClass, 0, 0, x, y, 2, true, false, false);
        return PlayerRecords[PlayerCount - 1];
    }
    // Holds (or releases) the key bound to a control of player 0.
    void Hold(TCtrlKey key, bool down = true) {
        KeyDownTable[PlayerRecords[0].KeyBindings[key]] = down ? 1 : 0;
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            GameFrame();
            GameTime += FrameTicks;
        }
    }

private:
    std::unique_ptr<MapFixture> map_;
};
