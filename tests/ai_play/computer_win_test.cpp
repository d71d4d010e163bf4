// Computer players alone on a demo level: a Hard computer player with a fixed seed finds the three parts
// of the Skull Key in the containers, unlocks the door on its way and walks through it, and wins in the
// exit gate. A long run:
// this group is not repeated under the sanitizers. The game runs here without a sound engine (sound off):
// the random numbers a heard sound would draw are not drawn.
#include <gtest/gtest.h>

#include <string>

#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/use_targets.h"
#include "creatures/ai_driver.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "frontend/current_save.h"
#include "tests/support/demo_play.h"
#include "tests/support/temp_dir.h"
#include "world/world_tables.h"

namespace {

constexpr int32_t StepLimit = 60000;

struct TRunResult {
    bool Won = false;
    int32_t Steps = 0;
    bool HadKeys = false;
    int32_t LockedAtStart = 0, LockedAtEnd = 0;
};

// Locked doors worked from their sides (a forest gate has none: its key leaves it shut).
int32_t LockedDoors() {
    int32_t n = 0;
    for (int32_t d = 0; d < DoorCount; ++d) {
        const TDoor &door = Doors[d];
        const bool sides = door.SideA.X != 0 || door.SideA.Y != 0 || door.SideB.X != 0 || door.SideB.Y != 0;
        n += door.Locked && sides ? 1 : 0;
    }
    return n;
}

class ComputerPlay : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override { StartDemoPlay(); }
    void TearDown() override { EndDemoPlay(); }

    // Loads the level, puts one computer player of the hero class and difficulty on the first start
    // point and runs the game frame one step per tick until the level is won or the limit is reached.
    TRunResult Run(const std::string &map, int hero, int difficulty, uint32_t seed) {
        TRunResult r;
        RandSeed = seed;
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        EXPECT_TRUE(LoadMap(DataPath + map, true, false, false));
        TempDir saves;
        DataPath = saves.Path();
        UserDataPath.clear();
        CurrentSave = tSP_SaveGame{};
        const TStartPoint &s = StartPoints[0];
        EXPECT_TRUE(AddPlayer("Bot", true, difficulty, hero, 0, static_cast<uint8_t>(s.Floor), s.X, s.Y,
                              s.Facing, true, false, false));
        LocalPlayer1 = 0;
        LocalPlayer2 = -1;
        r.LockedAtStart = LockedDoors();
        for (; r.Steps < StepLimit && !LevelOver; ++r.Steps) {
            GameFrame();
            GameTime += FrameTicks;
            r.HadKeys = r.HadKeys || HasKeyItems(0);
        }
        r.Won = LevelOver && PlayerRecords[0].LevelWinner == 1;
        r.LockedAtEnd = LockedDoors();
        return r;
    }
};

TEST_P(ComputerPlay, HardComputerPlayerWinsAlone) {
    const TRunResult r = Run(GetParam(), 6, AiHard, 34);
    EXPECT_TRUE(r.HadKeys) << "the three key parts found";
    EXPECT_TRUE(r.Won) << "after " << r.Steps << " steps; at " << PlayerRecords[0].X << ","
                       << PlayerRecords[0].Y << " mode " << PlayerRecords[0].AiState.AiGoal.Mode;
    EXPECT_LT(r.Steps, StepLimit);
    // The prisons, caves and rocks lock the door before the exit gate: unlocked with its key and walked
    // through. The forest's locked gate stands beside an open way.
    const bool forest = std::string(GetParam()).starts_with("MAP02");
    EXPECT_EQ(r.LockedAtStart, forest ? 0 : 1);
    EXPECT_EQ(r.LockedAtEnd, 0) << r.LockedAtStart << " locked at the start";
}

TEST_P(ComputerPlay, SameSeedPlaysTheSameLevel) {
    const TRunResult a = Run(GetParam(), 2, AiMedium, 7);
    const int32_t x = PlayerRecords[0].X, y = PlayerRecords[0].Y;
    FreePlayers();
    FreeMap();
    LevelOver = 0;
    GameTime = 0;
    DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
    const TRunResult b = Run(GetParam(), 2, AiMedium, 7);
    EXPECT_EQ(a.Steps, b.Steps);
    EXPECT_EQ(a.Won, b.Won);
    EXPECT_EQ(x, PlayerRecords[0].X);
    EXPECT_EQ(y, PlayerRecords[0].Y);
}

INSTANTIATE_TEST_SUITE_P(DemoLevels, ComputerPlay,
                         ::testing::Values("MAP01_01.MPK", "MAP02_01.MPK", "MAP03_01.MPK", "MAP04_01.MPK"));

} // namespace
