// On the demo levels: a hero pulls the lever, the trap it works strikes another hero standing in it, and
// the death is his doing.
#include <gtest/gtest.h>

#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "tests/support/prep_fixture.h"
#include "world/emitters.h"
#include "world/switches.h"
#include "world/traps.h"

namespace {

void Tick() {
    GameFrame();
    GameTime += FrameTicks;
}

TEST(MachineryScenario, ALeverSetsOffTheTrapThatKillsAnotherHero) {
    InitWindowLayout();
    int levels = 0;
    ForEachDemoLevelMap([&](const PakFile &file, unsigned world, unsigned level) {
        if (level != 1)
            return;
        ++levels;
        RandSeed = 99;
        NetGame = IsServer = 0;
        InMenu = 0;
        FrameTicks = 1;
        GameTime = 0;
        ASSERT_TRUE(LoadMapFromBytes(file.Name, file.Bytes, false, false));
        ASSERT_GE(SwitchCount, 1u);
        ASSERT_GE(TrapCount, 1);
        const TTrap &trap = Traps[0];
        ASSERT_EQ(Switches[0].Targets[0].Index, 0);
        ASSERT_EQ(trap.Active, 1); // the lever stands on when the level begins

        const int32_t boxX = (trap.KillBox[0] + trap.KillBox[2]) / 2,
                      boxY = (trap.KillBox[1] + trap.KillBox[3]) / 2;
        const TSwitch &lever = Switches[0];
        ASSERT_TRUE(AddPlayer("Puller", false, 0, 6, 0, 0, lever.UsePoint.X, lever.UsePoint.Y, 0, true, false,
                              false));
        ASSERT_TRUE(AddPlayer("Victim", false, 0, 1, 0, 0, boxX - 200, boxY, 0, false, false, false));
        TPlayerRec &victim = PlayerRecords[1];

        // The victim switches the trap off and waits until it rests.
        UseSwitch(0, GameTime, 1);
        EXPECT_EQ(trap.Active, 0);
        for (int i = 0; i < 100 && trap.Phase != 0; ++i)
            Tick();
        ASSERT_EQ(trap.Phase, 0);
        for (int i = 0; i < 20; ++i)
            Tick();
        EXPECT_EQ(trap.Phase, 0); // at rest
        EXPECT_EQ(trap.SafeToPass, 1);

        // It walks in; the puller turns the trap on.
        victim.X = boxX;
        victim.Y = boxY;
        victim.ExactX = boxX;
        victim.ExactY = boxY;
        victim.Waypoint[0] = boxX;
        victim.Waypoint[1] = boxY;
        UseSwitch(0, GameTime, 0);
        ASSERT_EQ(trap.Active, 1);
        int steps = 0;
        for (; steps < 200 && !victim.IsOut; ++steps)
            Tick();
        if (world == 3) {
            EXPECT_LT(victim.Mana, victim.MaxMana); // steam burns, a little each step
            return;
        }
        ASSERT_EQ(victim.IsOut, 1);
        EXPECT_LE(steps, 40); // within the first strike of the trap's switched cycle
        EXPECT_EQ(PlayerRecords[0].IsOut, 0);
        int32_t killer = -1;
        uint8_t cause = 9;
        ChooseTrapKiller(0, 1, killer, cause);
        EXPECT_EQ(killer, 0);
        EXPECT_EQ(cause, 0); // " was killed by " the puller
    });
    EXPECT_EQ(levels, 4);
}

} // namespace
