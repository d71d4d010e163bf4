// Computer players' fights: the aim error of each difficulty, the mana a bomb takes, when a turbo starts
// and the difficulty gates of the action routines.
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/random.h"
#include "creatures/ai_combat.h"
#include "creatures/ai_driver.h"
#include "tests/core/play_fixture.h"

namespace {

// Puts a human in slot 0 and computer players of difficulty 0, 1 and 2 in slots 1 to 3, all at y
// 400 on an open floor. Each test writes a player's record directly, calls one AI routine by slot
// number and reads the same record back.
class AiCombat : public ::testing::Test {
protected:
    AiCombat() {
        play.OpenFloor();
        AddPlayer("Human", false, 0, 6, 0, 0, 400, 400, 2, true, false, false);
        AddPlayer("Easy", true, 0, 6, 0, 0, 600, 400, 2, false, false, false);
        AddPlayer("Medium", true, 1, 6, 0, 0, 800, 400, 2, false, false, false);
        AddPlayer("Hard", true, 2, 6, 0, 0, 1000, 400, 2, false, false, false);
    }
    PlayFixture play;
};

TEST_F(AiCombat, AStrikeIsOffByTheDifficultysAimError) {
    // Largest error in sixteenths of a turn: Easy 2, Medium 1, Hard none.
    const int maxError[4] = {0, 2, 1, 0};
    for (int player = 1; player <= 3; ++player) {
        int seen[5] = {};
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            TPlayerRec &p = PlayerRecords[player];
            // Cleared before each strike, so that the 1 expected below comes from this call and
            // not from the previous seed.
            p.Attacking = 0;
            RandSeed = seed;
            AiStrike(player, 0);
            // Directions run round a circle of 16 and exact aim is 0 here, so values above 8 are
            // errors to the other side: 15 becomes -1.
            int error = p.FacingDir16 > 8 ? p.FacingDir16 - 16 : p.FacingDir16;
            // This must stop the test on failure, because the error indexes seen below and a value
            // outside -2 to 2 would write past the array.
            ASSERT_LE(std::abs(error), maxError[player]) << p.Name;
            ++seen[error + 2];
            EXPECT_FLOAT_EQ(p.FacingAngle, static_cast<float>(p.FacingDir16 * 22.5)) << p.Name;
            EXPECT_EQ(p.Attacking, 1) << p.Name;
        }
        // The bound above would also pass if a player never missed, so each error in its range has
        // to turn up among the 200 seeds.
        for (int e = -maxError[player]; e <= maxError[player]; ++e)
            EXPECT_GT(seen[e + 2], 0) << PlayerRecords[player].Name << " never off by " << e;
    }
}

TEST_F(AiCombat, ABombTakesFiveManaAndNeedsMoreThanThat) {
    struct Case {
        float mana;
        bool laid;
        float after;
    };
    for (const Case c : {Case{10.0f, true, 5.0f}, Case{5.5f, true, 0.5f}, Case{5.0f, false, 5.0f}}) {
        TPlayerRec &p = PlayerRecords[3];
        p.Mana = c.mana;
        EXPECT_EQ(AiLayBomb(3), c.laid) << c.mana;
        EXPECT_FLOAT_EQ(p.Mana, c.after) << c.mana;
    }
    EXPECT_FALSE(AiLayBomb(0)); // a human lays its own
}

TEST_F(AiCombat, ABombGoesWhereAPlayerIsAboutToWalkOnlyFromTenMana) {
    TPlayerRec &p = PlayerRecords[3], &target = PlayerRecords[0];
    // The target walks straight at the computer player: in 50 steps it stands on its point.
    target.X = 1000, target.Y = 300;
    target.ExactX = target.X, target.ExactY = target.Y;
    target.Moving = 1;
    // The waypoint lies beyond the computer player at y 400, so the target is still walking when
    // it crosses that point.
    target.Waypoint[0] = 1000, target.Waypoint[1] = 600;
    target.StepSpeed = 2.0;
    target.FacingAngle = p.FacingAngle = 180.0f;
    p.Moving = 1;
    struct Case {
        float mana;
        int16_t cooldown;
        float after;
    };
    // The step asks for more than the bomb's price of 5: with 9.9 it lays nothing, with 10 it pays
    // 5 and starts a cooldown of 75.
    for (const Case c : {Case{9.9f, 0, 9.9f}, Case{10.0f, 75, 5.0f}}) {
        p.Mana = c.mana;
        p.AiState.BombCooldown = 0;
        AiBombStep(3);
        EXPECT_EQ(p.AiState.BombCooldown, c.cooldown) << c.mana;
        EXPECT_FLOAT_EQ(p.Mana, c.after) << c.mana;
    }
    // A target standing still is not worth a bomb.
    target.Moving = 0;
    // Ample mana and a cleared cooldown rule out both as the reason for laying nothing.
    p.Mana = 50.0f;
    p.AiState.BombCooldown = 0;
    AiBombStep(3);
    EXPECT_EQ(p.AiState.BombCooldown, 0);
}

TEST_F(AiCombat, TurboStartsOnlyWhenThePlayerMayRun) {
    struct Case {
        const char *what;
        uint8_t attacking, refused;
        int16_t turbo;
        int16_t expect;
    };
    // Each later row changes one condition of the free one. A turbo already running keeps its 7
    // and is not restarted at 100.
    const Case cases[] = {{"free", 0, 0, 0, 100},
                          {"swinging", 1, 0, 0, 0},
                          {"refused a step", 0, 1, 0, 0},
                          {"running", 0, 0, 7, 7}};
    for (const Case &c : cases) {
        TPlayerRec &p = PlayerRecords[3];
        p.Attacking = c.attacking;
        p.AiState.StepRefused = c.refused;
        p.TurboTime = c.turbo;
        AiUseTurbo(3);
        EXPECT_EQ(p.TurboTime, c.expect) << c.what;
    }
    PlayerRecords[0].TurboTime = 0;
    AiUseTurbo(0);
    EXPECT_EQ(PlayerRecords[0].TurboTime, 0);
}

TEST_F(AiCombat, SkipGateByDifficulty) {
    // Skip S (200; 120, 60): Easy idles below 120, Medium below 60, Hard never.
    struct Case {
        uint16_t cycle;
        bool easy, medium;
    };
    // The cycle counts modulo the first argument, 200: 259 is 59 and idles both, 260 is 60 and
    // idles Easy alone, 999 is 199 and idles neither. The limits themselves, 60 and 120, already
    // let the player act.
    for (const Case c :
         {Case{0, true, true}, Case{59, true, true}, Case{60, true, false}, Case{119, true, false},
          Case{120, false, false}, Case{259, true, true}, Case{260, true, false}, Case{999, false, false}}) {
        for (int player = 1; player <= 3; ++player)
            PlayerRecords[player].AiCycle = c.cycle;
        EXPECT_EQ(AiSkipS(1, 200, 120, 60), c.easy) << c.cycle;
        EXPECT_EQ(AiSkipS(2, 200, 120, 60), c.medium) << c.cycle;
        EXPECT_FALSE(AiSkipS(3, 200, 120, 60)) << c.cycle;
    }
}

} // namespace
