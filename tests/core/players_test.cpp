/*
 * Tests how players are created, configured, queried and freed. AddPlayer appends to the global
 * PlayerRecords at PlayerCount, taking class values from the hero tables and keys from GameConfig,
 * so tests find their players by the order of adding. Globals that AddPlayer reads, such as
 * NetGame, ContainerCount and the device settings, must be set before the call, because their
 * effect is stored in the new record. FreePlayers empties the records again.
 */
#include "tests/support/game_state_test.h"
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/input.h"
#include "core/joystick.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "data/map_data.h"

namespace {

// Every test starts from no map and no players, also when the tests share one process.
class PlayersTest : public GameStateTest {
protected:
    void SetUp() override {
        FreeMap();
        // A fixed seed makes the random draws the same from run to run.
        RandSeed = 12345;
    }
};

// This helper takes the class before the difficulty, while AddPlayer takes the difficulty first.
// The player stands on floor 0 at 100, 200, facing octant 0, and uses the first local player's
// device.
bool AddDefault(int heroClass, int difficulty = 0, int palette = 0, const std::string &name = "Hero") {
    return AddPlayer(name, false, difficulty, heroClass, palette, 0, 100, 200, 0, true, false, false);
}

} // namespace

TEST_F(PlayersTest, HeroTablesAreScaledOnceWithTheirDivisors) {
    InitHeroTables();
    // The second call must change nothing: scaling the tables again would shift the speeds and
    // divisors checked below.
    InitHeroTables();
    const float speeds[] = {0, 1.3904f, 1.185f, 1.343f, 1.3746f, 1.0586f, 1.2324f, 1.422f};
    // The speed divisors are a hundred times the speed, rounded down: 1.185 gives 118 and 1.0586
    // gives 105. Classes count from 1, so entry 0 is a filler that the loop skips.
    const int32_t speedDiv[] = {0, 139, 118, 134, 137, 105, 123, 142};
    const int32_t strengthDiv[] = {0, 45, 40, 30, 30, 70, 60, 50};
    for (int h = 1; h <= HeroClassCount; ++h) {
        EXPECT_FLOAT_EQ(HeroWalkSpeed[h], speeds[h]) << h;
        EXPECT_EQ(SpeedPointsDivisor[h], speedDiv[h]) << h;
        EXPECT_EQ(StrengthPointsDivisor[h], strengthDiv[h]) << h;
    }
}

TEST_F(PlayersTest, AddPlayerClampsClassDifficultyAndPalette) {
    struct Case {
        int heroClass, difficulty, palette;
        uint8_t wantClass, wantDifficulty, wantPalette;
    };
    // Class is held to 1 to 7, difficulty and palette to 0 to 2. The second case exceeds the first
    // two limits, and the third goes below them while its palette is too high.
    const Case cases[] = {
        {0, 0, 0, 1, 0, 0}, {9, 5, 2, 7, 2, 2}, {-3, -1, 7, 1, 0, 2},
        {4, 1, 1, 4, 1, 1}, {7, 2, 0, 7, 2, 0}, {3, 0, -2, 3, 0, 0},
    };
    for (const Case &c : cases) {
        FreePlayers();
        // Reset by hand so that the next player lands in record 0 again, where the checks look.
        PlayerCount = 0;
        ASSERT_TRUE(
            AddPlayer("P", true, c.difficulty, c.heroClass, c.palette, 0, 0, 0, 0, true, false, false));
        const TPlayerRec &p = PlayerRecords[0];
        EXPECT_EQ(p.HeroClass, c.wantClass);
        EXPECT_EQ(p.AiDifficulty, c.wantDifficulty);
        EXPECT_EQ(p.Palette, c.wantPalette);
        // Three palettes per class make 21 sets: class 7 with palette 2 gives 3 * 6 + 2 = 20, the
        // highest.
        EXPECT_EQ(p.SpriteSet, 3u * (c.wantClass - 1) + c.wantPalette);
        EXPECT_LT(p.SpriteSet, 21u);
    }
}

TEST_F(PlayersTest, AddPlayerFillsTheRecordFromTheHeroTables) {
    InitHeroTables();
    for (int h = 1; h <= HeroClassCount; ++h) {
        ASSERT_TRUE(AddDefault(h));
        // One player per class is added in order, so class h sits in record h - 1.
        const TPlayerRec &p = PlayerRecords[h - 1];
        EXPECT_EQ(p.Index, h - 1);
        EXPECT_FLOAT_EQ(static_cast<float>(p.WalkSpeed), HeroWalkSpeed[h]);
        EXPECT_FLOAT_EQ(p.MaxMana, 100);
        EXPECT_FLOAT_EQ(p.Mana, 100);
        EXPECT_FLOAT_EQ(p.Strength, HeroStrength[h]);
        EXPECT_EQ(p.AttackSteps, HeroAttackSteps[h]);
        EXPECT_EQ(p.ViewFade, 255);
        EXPECT_EQ(p.SinceTeleport, 1000);
        EXPECT_EQ(p.TeleportOwner, h - 1);
        EXPECT_EQ(p.MagnetOwner, 255);
        EXPECT_EQ(p.MagnetIndex, 65535);
        EXPECT_EQ(p.Unused1040, 16);
        EXPECT_EQ(p.X, 100);
        EXPECT_EQ(p.Y, 200);
        EXPECT_EQ(p.ExactX, 100.0);
        EXPECT_EQ(p.ExactY, 200.0);
        EXPECT_EQ(p.Waypoint[0], 100);
        EXPECT_EQ(p.Waypoint[1], 200);
        // AiCycle and the plan timer are checked as ranges, not exact values: below 1000, and from
        // 2000 to 3999.
        EXPECT_LT(p.AiCycle, 1000);
        EXPECT_GE(p.AiState.FireTrapPlanTimer, 2000);
        EXPECT_LT(p.AiState.FireTrapPlanTimer, 4000);
        for (int32_t v : p.VoiceHandles)
            EXPECT_EQ(v, -1);
    }
    EXPECT_EQ(PlayerCount, 7);
    // Attack lengths differ by class: the Magician is slowest.
    EXPECT_EQ(PlayerRecords[1].AttackSteps, 46);
    EXPECT_FLOAT_EQ(PlayerRecords[4].Strength, 14);
}

TEST_F(PlayersTest, AddPlayerRefusesAnEighthPlayer) {
    for (int i = 0; i < MaxPlayers; ++i)
        ASSERT_TRUE(AddDefault(1));
    EXPECT_FALSE(AddDefault(2));
    EXPECT_EQ(PlayerCount, MaxPlayers);
    // The record array has a slot past the player limit, so this read is valid. It shows that the
    // refused player was not written there before the refusal.
    EXPECT_EQ(PlayerRecords[MaxPlayers].HeroClass, 0);
}

TEST_F(PlayersTest, NamesAreCutTo32Characters) {
    // 32 characters is also the room the name has in the saved image of a record.
    const std::string forty(40, 'x');
    ASSERT_TRUE(AddDefault(1, 0, 0, forty));
    EXPECT_EQ(PlayerRecords[0].Name, std::string(32, 'x'));
    ASSERT_TRUE(AddDefault(1, 0, 0, "Ann"));
    EXPECT_EQ(PlayerRecords[1].Name, "Ann");
}

TEST_F(PlayersTest, FacingComesFromTheStartPointsOctant) {
    // A mouse player faces its pointer at once; a keyboard player keeps the start point's facing.
    GameConfig.Device1 = DeviceKeybOnly;
    ASSERT_TRUE(AddPlayer("P", false, 0, 1, 0, 2, 10, 20, 3, true, false, false));
    // The octant argument 3 counts in steps of 45 degrees, giving 135, and in sixteenths of a turn
    // it doubles to 6.
    EXPECT_FLOAT_EQ(PlayerRecords[0].FacingAngle, 135.0f);
    EXPECT_EQ(PlayerRecords[0].FacingDir16, 6);
    EXPECT_EQ(PlayerRecords[0].Floor, 2);
}

TEST_F(PlayersTest, SplitViewZoomOnlyInANetworkGame) {
    ASSERT_TRUE(AddPlayer("A", false, 0, 1, 0, 0, 0, 0, 0, true, true, true));
    // The split flag alone does not change the zoom. Player B below gets -0.3 from the same flag
    // once NetGame is set.
    EXPECT_FLOAT_EQ(PlayerRecords[0].ZoomFraction, 0.0f);
    EXPECT_EQ(PlayerRecords[0].CreateFlagA, 1);
    EXPECT_EQ(PlayerRecords[0].CreateFlagB, 1);
    NetGame = 1;
    ASSERT_TRUE(AddPlayer("B", false, 0, 1, 0, 0, 0, 0, 0, false, true, false));
    EXPECT_FLOAT_EQ(PlayerRecords[1].ZoomFraction, -0.3f);
    EXPECT_EQ(PlayerRecords[1].CreateFlagB, 0);
}

TEST_F(PlayersTest, TheAiKeepsOneEntryPerContainer) {
    // Set before the player is added, since the memory gets its size from this count at that
    // moment.
    ContainerCount = 3;
    ASSERT_TRUE(AddDefault(1));
    ASSERT_EQ(PlayerRecords[0].AiState.AiContainerMemory.size(), 3u);
    for (const TAiContainerMemo &m : PlayerRecords[0].AiState.AiContainerMemory) {
        EXPECT_EQ(m.Searchable, 1);
        EXPECT_EQ(m.LastSearch, -10000);
    }
}

TEST_F(PlayersTest, DevicesSetTheControlFlagsAndReorderTheBindings) {
    // A binding set in its own order: T1..T6, Switch, Fight, Special, LookUp, Up, Down, Left, Right, zooms.
    uint16_t set[17];
    for (int i = 0; i < 17; ++i)
        set[i] = static_cast<uint16_t>(100 + i);
    // The record starts with the four directions: slot 0 takes Up from set[10], slots 4 to 7 take
    // Special, Fight, Switch and LookUp, and slots 8 to 13 take T1 to T6. The last three keep
    // their places.
    const uint16_t wantRecord[17] = {110, 111, 112, 113, 108, 107, 106, 109, 100,
                                     101, 102, 103, 104, 105, 114, 115, 116};
    struct Case {
        uint16_t device;
        uint8_t mouse, joystick;
    };
    // Device 0 sets the mouse flag, and 1 and 2 set the joystick flag. Device 3 and the
    // out-of-range 9 set neither, yet the bindings are reordered in the same way for them.
    for (const Case c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{2, 0, 1}, Case{3, 0, 0}, Case{9, 0, 0}}) {
        TPlayerRec p;
        SetPlayerDevice(p, c.device, set);
        EXPECT_EQ(p.MouseControl, c.mouse) << c.device;
        EXPECT_EQ(p.JoystickControl, c.joystick) << c.device;
        for (int i = 0; i < 17; ++i)
            EXPECT_EQ(p.KeyBindings[i], wantRecord[i]);
    }
}

TEST_F(PlayersTest, AddPlayerTakesTheDeviceOfTheChosenLocalPlayer) {
    GameConfig.Device1 = 3;
    GameConfig.KeySets1[3].Up = 38;
    GameConfig.KeySets1[3].T1 = 49;
    GameConfig.Device2 = 9; // out of range: the mouse set, no device flag
    GameConfig.KeySets2[0].Up = 87;
    // The first of the three closing booleans picks the settings: true reads Device1 and KeySets1,
    // false reads Device2 and KeySets2.
    ASSERT_TRUE(AddPlayer("One", false, 0, 1, 0, 0, 0, 0, 0, true, false, false));
    ASSERT_TRUE(AddPlayer("Two", false, 0, 1, 0, 0, 0, 0, 0, false, false, false));
    EXPECT_EQ(PlayerRecords[0].MouseControl, 0);
    EXPECT_EQ(PlayerRecords[0].JoystickControl, 0);
    EXPECT_EQ(PlayerRecords[0].KeyBindings[0], 38);
    // T1 is the first key of a set but lands in slot 8 of the record, behind the directions and
    // the four actions.
    EXPECT_EQ(PlayerRecords[0].KeyBindings[8], 49);
    EXPECT_EQ(PlayerRecords[1].MouseControl, 0);
    EXPECT_EQ(PlayerRecords[1].JoystickControl, 0);
    EXPECT_EQ(PlayerRecords[1].KeyBindings[0], 87);
}

TEST_F(PlayersTest, AdjustPlayerStatsAddsAFractionPerPoint) {
    ASSERT_TRUE(AddDefault(1));
    TPlayerRec &p = PlayerRecords[0];
    const double speed = p.WalkSpeed;
    const float strength = p.Strength;
    AdjustPlayerStats(p, 0, 0);
    // Compared exactly, as zero points must not cause even a rounding change.
    EXPECT_EQ(p.WalkSpeed, speed);
    EXPECT_EQ(p.Strength, strength);
    // As many points as class 1's divisors, 139 for speed and 45 for strength, add the whole base
    // value once and so double it.
    AdjustPlayerStats(p, 139, 45);
    EXPECT_DOUBLE_EQ(p.WalkSpeed, 2 * speed);
    EXPECT_FLOAT_EQ(p.Strength, 2 * strength);
}

TEST_F(PlayersTest, FreePlayersLeavesEveryRecordZero) {
    // Gives the added players container memory, so that freeing it is tested along with the lists
    // filled below.
    ContainerCount = 5;
    ASSERT_TRUE(AddDefault(2));
    ASSERT_TRUE(AddDefault(5));
    TPlayerRec &p = PlayerRecords[0];
    p.WalkPath = {1, 2, 3};
    p.DeathCloud.Points.resize(3000);
    p.LightningBolts[2].Points.resize(10);
    p.AiState.AiHideRecords.resize(64);
    FreePlayers();
    const TPlayerRec zero;
    // Runs over the full capacity, not the player count, so unused slots are checked as well.
    for (int i = 0; i < PlayerRecordCapacity; ++i) {
        const TPlayerRec &r = PlayerRecords[i];
        EXPECT_EQ(r.HeroClass, 0);
        EXPECT_EQ(r.Name, "");
        EXPECT_TRUE(r.WalkPath.empty());
        EXPECT_TRUE(r.DeathCloud.Points.empty());
        EXPECT_TRUE(r.AiState.AiContainerMemory.empty());
        EXPECT_TRUE(r.AiState.AiHideRecords.empty());
        EXPECT_TRUE(r.LightningBolts[2].Points.empty());
        EXPECT_EQ(r.CastBeasts, nullptr);
        EXPECT_EQ(r.VoiceHandles[0], zero.VoiceHandles[0]);
        EXPECT_EQ(r.ViewFade, 0);
    }
}

TEST_F(PlayersTest, IsLocalPlayerNeedsASplitScreenForTheSecond) {
    LocalPlayer1 = 0;
    LocalPlayer2 = 1;
    EXPECT_TRUE(IsLocalPlayer(0));
    EXPECT_FALSE(IsLocalPlayer(1));
    // Both globals are switched on before LocalPlayer2 counts. Until then its index is ignored, as
    // the check above shows.
    NetGame = 1;
    SplitScreen = 1;
    EXPECT_TRUE(IsLocalPlayer(1));
    EXPECT_FALSE(IsLocalPlayer(2));
    // With no second player the stored -1 must not match a query for -1, nor for 65535, which is
    // the same value in 16 unsigned bits.
    LocalPlayer2 = -1;
    EXPECT_FALSE(IsLocalPlayer(-1));
    EXPECT_FALSE(IsLocalPlayer(65535));
}

TEST_F(PlayersTest, KnockDirectionIsNormalisedBeforeUse) {
    TPlayerRec p;
    const int16_t stored[] = {-4, -1, 0, 11, 15, 16, 31};
    // Values wrap into 0 to 15: -4 becomes 12, 16 becomes 0 and 31 becomes 15. A plain remainder
    // would not do, since in C++ -4 % 16 stays -4.
    const int want[] = {12, 15, 0, 11, 15, 0, 15};
    for (size_t i = 0; i < std::size(stored); ++i) {
        p.KnockDir16 = stored[i];
        EXPECT_EQ(KnockDirIndex(p), want[i]) << stored[i];
    }
}

// A joystick device with no joystick attached plays with the keyboard-only set: the split screen's second
// player on its default device (Joy_Device2=1) walks with I, K, J and L, keys that none of the first
// player's sets uses; with a joystick attached the joystick steers.
TEST_F(PlayersTest, AJoystickPlayerWithoutAJoystickPlaysOnTheKeyboard) {
    // Fills the key sets before any player is added, because AddPlayer copies its bindings from
    // them.
    SetDefaultKeyBindings();
    NetGame = SplitScreen = 1;
    JoystickDevice.Present = 0;
    EXPECT_EQ(DeviceInUse(DeviceJoyStick), DeviceKeybOnly);
    EXPECT_EQ(DeviceInUse(DeviceJoyPad), DeviceKeybOnly);
    EXPECT_EQ(DeviceInUse(DeviceMouse), DeviceMouse);
    ASSERT_TRUE(AddPlayer("A", false, 0, 1, 0, 0, 0, 0, 0, true, true, true));
    ASSERT_TRUE(AddPlayer("B", false, 0, 1, 0, 0, 0, 0, 0, false, true, false));
    const TPlayerRec &second = PlayerRecords[1];
    EXPECT_EQ(second.JoystickControl, 0);
    EXPECT_EQ(second.MouseControl, 0);
    const uint16_t walk[4] = {'I', 'K', 'J', 'L'}; // up, down, left, right
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(second.KeyBindings[i], walk[i]) << i;
    // Goes through the first player's four device sets, 0 to 3, and compares their slots with the
    // second player's keyboard set. A shared key would steer both heroes at once.
    for (uint16_t device1 = 0; device1 <= DeviceKeybOnly; ++device1)
        for (int slot = 0; slot < KeyBindingSlotCount; ++slot) {
            const uint16_t key = BindingSlot(GameConfig.KeySets2[DeviceKeybOnly], slot);
            for (int other = 0; other < KeyBindingSlotCount; ++other)
                EXPECT_NE(key, BindingSlot(GameConfig.KeySets1[device1], other))
                    << "device " << device1 << " slot " << slot;
        }

    // The joystick's presence is looked at when a player is added, so a third player is created to
    // see the change.
    JoystickDevice.Present = 1;
    ASSERT_TRUE(AddPlayer("C", false, 0, 1, 0, 0, 0, 0, 0, false, true, false));
    EXPECT_EQ(PlayerRecords[2].JoystickControl, 1);
    // The joystick state is global, so it is put back for tests that run later in the same
    // process.
    JoystickDevice.Present = 0;
}
