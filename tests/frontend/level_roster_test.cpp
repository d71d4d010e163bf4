/*
 * Checks how the opponents of a level are chosen and how they, the single player's hero and the
 * slots of a lobby become player records. The first tests call the roster functions directly and
 * read the count and roster they fill in. The later ones use a fixture with a small map, set
 * global game state or a save, start the level or create the lobby's players, and then read
 * PlayerRecords. Since the inputs are globals, each test must set what it depends on before that
 * call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/joystick.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "frontend/level_roster.h"
#include "frontend/lobby.h"
#include "frontend/texts.h"
#include "net/network.h"
#include "tests/support/game_state_test.h"
#include "tests/support/map_fixture.h"

namespace {

// Writes each opponent's class as one digit, so a whole roster compares as a string: classes 6 and
// 3 give "63". This works because classes run from 1 to 7.
std::string Classes(uint8_t count, const TLevelRoster &r) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += static_cast<char>('0' + r.Heroes[i]);
    return s;
}

// A map with seven start points far apart.
class Roster : public GameStateTest {
protected:
    // Puts the start points at X 200, 400 and so on to 1400, one for each of up to seven players,
    // and fixes the random seed so that runs repeat.
    void SetUp() override {
        map = std::make_unique<MapFixture>(1, 30, 10);
        for (int i = 0; i < 7; ++i)
            map->AddStartPoint(200 + 200 * i, 300, 0, 2);
        TutorialMode = 0;
        NetGame = IsServer = SplitScreen = 0;
        GameConfig = TGameConfig{};
        SetDefaultKeyBindings();
        RandSeed = 99;
        LocalPlayer1 = 0, LocalPlayer2 = -1;
    }
    std::unique_ptr<MapFixture> map;
};

} // namespace

TEST(LevelRosters, EveryClassMeetsTheOpponentsOfItsLevel) {
    struct Case {
        int16_t level;
        const char *byClass[HeroClassCount];
    };
    // Each row holds a level and the expected opponents of hero classes 1 to 7 in order; the
    // length of a string is also the expected count, so on level 4 class 6 meets five and the
    // others four.
    const Case cases[] = {
        {0, {"63", "63", "62", "62", "63", "32", "62"}},
        {4, {"6666", "1111", "5555", "3333", "3333", "33333", "2222"}},
        {14, {"77777", "77777", "77777", "77777", "77777", "77777", "44444"}},
        {19, {"523467", "513467", "512467", "512367", "123467", "512347", "512346"}},
    };
    for (const Case &c : cases)
        for (int16_t hero = 1; hero <= HeroClassCount; ++hero) {
            uint8_t count = 0;
            TLevelRoster r;
            GetLevelRoster(hero, c.level, count, r);
            EXPECT_EQ(Classes(count, r), c.byClass[hero - 1]) << "level " << c.level << " class " << hero;
            // No hero meets an opponent of its own class.
            EXPECT_EQ(Classes(count, r).find(static_cast<char>('0' + hero)), std::string::npos);
        }
}

TEST(LevelRosters, IdenticalOpponentsGetDifferentNamesAndColours) {
    uint8_t count = 0;
    TLevelRoster r;
    GetLevelRoster(3, 4, count, r); // four of class 5
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i) {
        // Equal opponents count up through the names of their class, while only the first keeps
        // palette 0 and the rest share palette 1.
        EXPECT_EQ(r.NameIndex[i], i);
        EXPECT_EQ(r.Palettes[i], i == 0 ? 0 : 1);
    }
    GetLevelRoster(3, 7, count, r); // 5 1 2 4: mixed
    for (int i = 0; i < count; ++i) {
        // No class repeats here, so each opponent is the first of its class and takes name 0 and
        // palette 0.
        EXPECT_EQ(r.NameIndex[i], 0);
        EXPECT_EQ(r.Palettes[i], 0);
    }
    // Classes outside 1 to 7 are pulled to the nearest end: 0 becomes 1 and 9 becomes 7.
    const uint8_t wild[RosterCapacity] = {0, 9, 3, 3, 3, 3};
    FillLevelRoster(2, wild, count, r);
    EXPECT_EQ(r.Heroes[0], 1);
    EXPECT_EQ(r.Heroes[1], 7);
}

TEST(LevelRosters, AClassOrLevelOutsideTheTableGivesNoOpponents) {
    // The pairs are class and level, most of them one step outside the valid classes 1 to 7 and
    // levels 0 to 19.
    for (const auto &c : {std::pair<int16_t, int16_t>{0, 3}, {8, 3}, {3, -1}, {3, 20}, {-5, 400}}) {
        // The 99 and the 42 are markers: the call must overwrite the count with 0 yet leave the
        // roster's contents untouched.
        uint8_t count = 99;
        TLevelRoster r;
        r.Heroes[0] = 42;
        GetLevelRoster(c.first, c.second, count, r);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(r.Heroes[0], 42);
    }
}

TEST(LevelRosters, OpponentsOfHarderHeroesGrowWithTheLevel) {
    struct Case {
        uint8_t difficulty;
        int16_t level, bonus;
    };
    // The values fit level * 7 / 19 for difficulty 1 and level * 15 / 19 for difficulty 2, rounded
    // down: level 10 gives 70 / 19 = 3 and 150 / 19 = 7. Difficulty 0 and the unknown 5 give no
    // bonus.
    for (const Case &c : {Case{0, 19, 0}, Case{1, 10, 3}, Case{2, 10, 7}, Case{1, 19, 7}, Case{2, 19, 15},
                          Case{2, 0, 0}, Case{1, 2, 0}, Case{1, 3, 1}, Case{5, 19, 0}})
        EXPECT_EQ(OpponentBonus(c.difficulty, c.level), c.bonus) << int(c.difficulty) << " " << c.level;
}

TEST_F(Roster, ASinglePlayerLevelCreatesTheHeroAndItsOpponents) {
    tSP_SaveGame save;
    save.Name = "Ada";
    save.Hero = 6;
    save.Palette = 2;
    save.Difficulty = 2;
    save.SpeedPoints = 10;
    save.StrengthPoints = 5;
    StartSinglePlayerLevel(save, 4); // five opponents of class 3
    ASSERT_EQ(PlayerCount, 6);
    const TPlayerRec &hero = PlayerRecords[0];
    EXPECT_EQ(hero.Name, "Ada");
    EXPECT_FALSE(hero.IsComputer);
    EXPECT_EQ(hero.HeroClass, 6);
    EXPECT_EQ(hero.Palette, 2);
    EXPECT_EQ(hero.AiDifficulty, 2);
    const double knight = HeroWalkSpeed[6], skeleton = HeroWalkSpeed[3];
    // Speed points add a share of the class's own base speed, set by that class's divisor.
    EXPECT_DOUBLE_EQ(hero.WalkSpeed, knight + 10 * knight / SpeedPointsDivisor[6]);
    // Integer division: 60 / 19 gives 3 points, which each opponent gets on its speed.
    const int16_t bonus = 4 * 15 / 19;
    for (int i = 1; i < 6; ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        EXPECT_TRUE(p.IsComputer);
        EXPECT_EQ(p.HeroClass, 3);
        // The five equal opponents take consecutive names, entries 12 to 16.
        EXPECT_EQ(p.Name, BotNames[12 + (i - 1)]);
        EXPECT_EQ(p.Palette, i == 1 ? 0 : 1);
        EXPECT_EQ(p.AiDifficulty, 2);
        EXPECT_DOUBLE_EQ(p.WalkSpeed, skeleton + bonus * skeleton / SpeedPointsDivisor[3]);
    }
    // Every one stands on a start point of its own.
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j)
            EXPECT_NE(PlayerRecords[i].X, PlayerRecords[j].X);
}

TEST_F(Roster, TheTutorialHasNoOpponents) {
    TutorialMode = 1;
    tSP_SaveGame save;
    save.Hero = 2;
    // Outside the tutorial, class 2 would meet two opponents on level 0, so a count of 1 shows
    // that the mode suppresses them.
    StartSinglePlayerLevel(save, 0);
    EXPECT_EQ(PlayerCount, 1);
    TutorialMode = 0;
}

TEST_F(Roster, ASaveOutsideItsRangesIsClampedBeforeItIndexesATable) {
    tSP_SaveGame save;
    save.Hero = 9;
    save.Palette = 7;
    save.Difficulty = 7;
    // Level 40 must be clamped before the roster is looked up, because a level outside the table
    // gives no opponents and the count would be 1.
    StartSinglePlayerLevel(save, 40); // as class 7 on level 19: six opponents, Hard
    ASSERT_EQ(PlayerCount, 7);
    EXPECT_EQ(PlayerRecords[0].HeroClass, 7);
    EXPECT_EQ(PlayerRecords[0].Palette, 2);
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(PlayerRecords[i].AiDifficulty, 2);
    // The last digit of "512346", the level 19 roster of class 7.
    EXPECT_EQ(PlayerRecords[6].HeroClass, 6);
}

TEST_F(Roster, LobbySlotsBecomePlayersWithTheirDevicesAndRemoteFlags) {
    NetGame = IsServer = SplitScreen = 1;
    GameConfig.Device1 = DeviceKeybOnly;
    GameConfig.Device2 = DeviceJoyPad;
    JoystickDevice.Present = 1; // a joypad attached
    NetClientCount = 1;
    NetClients[0].TwoPlayers = 1;
    // The client's two players begin at slot 2, matching "Far1" and "Far2" below.
    NetClients[0].FirstPlayer = 2;
    LobbySlotCount = 5;
    // The fourth value ties a slot to a client: 0 for the two far players, 65535 for those on the
    // host. The last value marks a computer player.
    const tPlayers_List_Player slots[5] = {{"Host", 1, 0, 65535, 1, 1, 0},
                                           {"Couch", 2, 1, 65535, 1, 1, 0},
                                           {"Far1", 3, 0, 0, 1, 1, 0},
                                           {"Far2", 4, 0, 0, 1, 1, 0},
                                           {"Bot", 5, 2, 65535, 1, 1, 1}};
    std::copy(slots, slots + 5, LobbySlots);
    // The lobby's option reaches every record as AiDifficulty, people included.
    LobbyOption = 2;
    CreateLobbyPlayers();
    ASSERT_EQ(PlayerCount, 5);
    EXPECT_EQ(LocalPlayer1, 0);
    EXPECT_EQ(LocalPlayer2, 1);
    // In the expected rows flagA is set for people and clear for the computer player, while flagB
    // is set just for the first person on each machine, here "Host" and "Far1".
    struct Want {
        uint8_t flagA, flagB, remote, joystick;
    };
    // The second local player plays with the second device (the joypad), everybody else with the first.
    const Want want[5] = {{1, 1, 0, 0}, {1, 0, 0, 1}, {1, 1, 1, 0}, {1, 0, 1, 0}, {0, 0, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        EXPECT_EQ(p.Name, slots[i].Name);
        EXPECT_EQ(p.CreateFlagA, want[i].flagA) << i;
        EXPECT_EQ(p.CreateFlagB, want[i].flagB) << i;
        EXPECT_EQ(p.RemoteControlled, want[i].remote) << i;
        EXPECT_EQ(p.JoystickControl, want[i].joystick) << i;
        EXPECT_EQ(p.AiDifficulty, 2);
    }
    EXPECT_TRUE(PlayerRecords[4].IsComputer);
    // SetUp does not reset the client count or the joystick, so the test undoes them itself.
    NetClientCount = 0;
    NetGame = IsServer = SplitScreen = 0;
    JoystickDevice.Present = 0;
}

// A map without start points (a client loads the map its host names) never reads a start point that
// is not there: the players stand in the middle of the ground floor.
TEST_F(Roster, AMapWithoutStartPointsPutsThePlayersInItsMiddle) {
    StartPointCount = 0;
    // A marker that would show up as a player's X if the table were read despite its count of 0.
    StartPoints[0].X = 12345; // what an empty table may hold
    LobbySlots[0] = tPlayers_List_Player{"Ann", 2, 0, NoClient, 1, 1, 0};
    LobbySlots[1] = tPlayers_List_Player{"Bo", 3, 0, NoClient, 1, 1, 1};
    LobbySlotCount = 2;
    NetGame = 1, IsServer = 1;
    CreateLobbyPlayers();
    ASSERT_EQ(PlayerCount, 2);
    for (int i = 0; i < 2; ++i) {
        // The map is 30 by 10 in SetUp, so the expected middle is X 960 and Y 320. Both players
        // share this spot, unlike on a map with start points.
        EXPECT_EQ(PlayerRecords[i].X, 30 * 32);
        EXPECT_EQ(PlayerRecords[i].Y, 10 * 32);
        EXPECT_EQ(PlayerRecords[i].Floor, 0);
    }
}
