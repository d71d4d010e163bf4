// Seven computer players on the largest demo level for 20,000 game steps: nothing breaks, every living
// player stays in the walk space of its floor and the tables keep within their capacities. The normal
// test run runs it as it is; tools/soak.sh runs it under the address and undefined-behaviour sanitizers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/tutorial.h"
#include "core/walk_tests.h"
#include "core/window_layout.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "frontend/texts.h"
#include "platform/gl.h"

namespace {

constexpr int SoakSteps = 20000;

// The campaign map with the most cells over all its floors.
std::string LargestMap() {
    std::string best;
    uint64_t most = 0;
    for (int level = 0; level < CampaignLevelCount; ++level) {
        const std::string file = DataPath + BuiltInMapFiles[level] + ".mpk";
        if (!LoadMap(file, false, false, false))
            continue;
        const uint64_t cells = static_cast<uint64_t>(MapWidth) * MapHeight * MapLayerCount;
        if (cells > most)
            most = cells, best = file;
    }
    FreeMap();
    return best;
}

TEST(AiSoak, SevenComputerPlayersOnTheLargestLevel) {
    FillGlTableWithNoOps(gl);
    DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
    PakPath = DataPath;
    OpenDataPaks();
    const std::string map = LargestMap();
    ASSERT_FALSE(map.empty());
    // The level starts again whenever a player wins it, so the soak always plays all its steps.
    const auto startLevel = [&map](int round) {
        FreePlayers();
        PlayerCount = 0;
        ASSERT_TRUE(LoadMap(map, true, false, false));
        ASSERT_GT(StartPointCount, 0u);
        LevelOver = 0;
        FrameTicks = 1;
        GameTime = 0;
        RandSeed = 777 + round;
        LocalPlayer1 = 0;
        LocalPlayer2 = -1;
        for (int i = 0; i < MaxPlayers; ++i) {
            const TStartPoint &s = StartPoints[static_cast<uint32_t>(i + round) % StartPointCount];
            ASSERT_TRUE(AddPlayer("Soak", true, i % 3, 1 + i % HeroClassCount, 0, static_cast<uint8_t>(s.Floor), s.X,
                                  s.Y, s.Facing, i == 0, false, false));
        }
    };
    InitWindowLayout();
    TutorialReset();
    NetGame = IsServer = SplitScreen = 0;
    GameConfig = TGameConfig{};
    SetDefaultKeyBindings();
    std::memset(KeyDownTable, 0, sizeof KeyDownTable);
    int round = 0;
    startLevel(round);
    if (HasFatalFailure())
        return;

    for (int step = 1; step <= SoakSteps; ++step) {
        if (LevelOver) {
            startLevel(++round);
            if (HasFatalFailure())
                return;
        }
        GameFrame();
        GameTime += FrameTicks;
        if (step % 50 != 0)
            continue;
        for (int i = 0; i < PlayerCount; ++i) {
            const TPlayerRec &p = PlayerRecords[i];
            if (p.IsOut || p.Teleporting || p.Dying)
                continue;
            ASSERT_TRUE(InWalkSpace(p.X, p.Y, p.Floor))
                << "player " << i << " at " << p.X << "," << p.Y << " floor " << int(p.Floor) << ", step " << step;
            ASSERT_LE(p.InventoryCount, InventoryCapacity);
        }
        ASSERT_LE(Beasts.size(), 255u);
    }

    RecordProperty("rounds", round + 1);
    FreePlayers();
    PlayerCount = 0;
    CloseDataPaks();
    FreeMap();
}

} // namespace
