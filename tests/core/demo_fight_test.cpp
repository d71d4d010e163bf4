// Two heroes on a demo level, both steered through their keys on one computer (split screen), fight
// until one dies; the dead hero comes back at a start point with full mana.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/fights.h"
#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/player_controls.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/tutorial.h"
#include "core/walk_tests.h"
#include "core/window_layout.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "platform/gl.h"
#include "world/world_tables.h"

namespace {

// Holds the keys that walk player `who` toward `to` (or none), and its fight key.
void Steer(const TPlayerRec &who, const TPlayerRec *to, bool fight) {
    auto hold = [&](TCtrlKey key, bool down) { KeyDownTable[who.KeyBindings[key]] = down ? 1 : 0; };
    const double dx = to ? to->ExactX - who.ExactX : 0, dy = to ? to->ExactY - who.ExactY : 0;
    hold(CtrlLeft, dx < -8);
    hold(CtrlRight, dx > 8);
    hold(CtrlUp, dy < -8);
    hold(CtrlDown, dy > 8);
    hold(CtrlFight, fight);
}

bool StandsAt(const TStartPoint &s, int32_t dx, int32_t dy) {
    return InWalkQuadsAt(s.Floor, static_cast<float>(s.X + dx), static_cast<float>(s.Y + dy));
}

TEST(DemoFight, TwoHeroesFightUntilOneDiesAndComesBack) {
    FillGlTableWithNoOps(gl);
    DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
    PakPath = DataPath;
    OpenDataPaks();
    ASSERT_TRUE(LoadMap(DataPath + "MAP01_01.MPK", true, false, false));
    ASSERT_GT(StartPointCount, 0u);
    const TStartPoint start = StartPoints[0];
    // Demo data whose first level has no walk space at its start point is broken: that fails here.
    const bool walkable = StandsAt(start, 0, 0);
    if (!walkable) {
        CloseDataPaks();
        FreeMap();
    }
    ASSERT_TRUE(walkable) << "the demo level has no walk space at its start point";

    InitWindowLayout();
    TutorialReset();
    NetGame = IsServer = SplitScreen = 1; // two players on the host's screen
    InGameMenu = ChatInput = 0;
    GameConfig = TGameConfig{};
    GameConfig.Device1 = GameConfig.Device2 = DeviceKeybOnly;
    SetDefaultKeyBindings();
    std::memset(KeyDownTable, 0, sizeof KeyDownTable);
    MouseState = TMouseState{};
    FrameTicks = 1;
    GameTime = 0;
    RandSeed = 2323;
    FreePlayers();
    PlayerCount = 0;
    LocalPlayer1 = 0;
    LocalPlayer2 = 1;

    // The second hero stands a stride away from the first, on open ground.
    int32_t offsetX = 0, offsetY = 0;
    for (const auto &o : {std::pair{60, 0}, std::pair{-60, 0}, std::pair{0, 60}, std::pair{0, -60}})
        if (StandsAt(start, o.first, o.second)) {
            offsetX = o.first;
            offsetY = o.second;
            break;
        }
    ASSERT_TRUE(offsetX != 0 || offsetY != 0) << "no open ground beside the start point";
    ASSERT_TRUE(AddPlayer("Knight", false, 0, 6, 0, static_cast<uint8_t>(start.Floor), start.X, start.Y, 2,
                          true, true, false));
    ASSERT_TRUE(AddPlayer("Orc", false, 0, 7, 0, static_cast<uint8_t>(start.Floor), start.X + offsetX,
                          start.Y + offsetY, 2, false, true, true));
    TPlayerRec &a = PlayerRecords[0], &b = PlayerRecords[1];

    // Each walks up to the other and fights while close.
    int dead = -1;
    for (int t = 0; t < 6000 && dead < 0; ++t) {
        const bool close = std::hypot(a.ExactX - b.ExactX, a.ExactY - b.ExactY) < 35;
        Steer(a, &b, close);
        Steer(b, &a, close);
        GameFrame();
        GameTime += FrameTicks;
        dead = a.IsOut ? 0 : b.IsOut ? 1 : -1;
    }
    ASSERT_GE(dead, 0) << "nobody died; mana " << a.Mana << " and " << b.Mana;
    TPlayerRec &loser = PlayerRecords[dead], &winner = PlayerRecords[1 - dead];
    EXPECT_FALSE(winner.IsOut);
    EXPECT_EQ(loser.Deaths, 1);
    EXPECT_EQ(winner.Kills, 1);
    ASSERT_FALSE(FrameEvents.empty());
    EXPECT_EQ(FrameEvents.back().Player, dead);
    EXPECT_EQ(FrameEvents.back().Kind, GameEventKilled);
    EXPECT_EQ(FrameEvents.back().Other, 1 - dead);

    // Hands off the keys: the dead hero comes back on its own.
    Steer(a, nullptr, false);
    Steer(b, nullptr, false);
    int outTicks = 0;
    while (loser.IsOut && outTicks < 2000) {
        GameFrame();
        GameTime += FrameTicks;
        ++outTicks;
    }
    EXPECT_FALSE(loser.IsOut);
    EXPECT_GE(outTicks, 451);
    EXPECT_TRUE(loser.Teleporting);
    EXPECT_FLOAT_EQ(loser.Mana, loser.MaxMana);
    EXPECT_EQ(loser.Deaths, 1);

    FreePlayers();
    PlayerCount = 0;
    NetGame = IsServer = SplitScreen = 0;
    LocalPlayer2 = -1;
    CloseDataPaks();
    FreeMap();
}

} // namespace
