// Choosing a container or switch to use, opening containers, carried items and the level exit.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/fights.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/tutorial.h"
#include "core/use_targets.h"
#include "core/window_layout.h"
#include "data/map_data.h"
#include "data/saves.h"
#include "frontend/current_save.h"
#include "platform/message_box.h"
#include "tests/support/game_state_test.h"
#include "tests/support/map_fixture.h"
#include "tests/support/temp_dir.h"
#include "world/exit_gate.h"
#include "world/keys_containers.h"
#include "world/world_tables.h"

namespace {

// Checks how players pick a container or switch, open containers, carry items and leave a level
// through the exit gate. Tests build a small scene with helpers that write straight into the
// game's global tables, call the game's functions on it, and then read the result from those
// tables, the player records and the frame's event list. The helpers hand back table indices, and
// it is these indices, not item types, that containers and inventories hold. The exit tests also
// point the data path at a temporary folder, because a won level writes the current hero's save.
class UseTargets : public GameStateTest {
protected:
    void SetUp() override {
        map_ = std::make_unique<MapFixture>(1, 30, 30, 0);
        InitWindowLayout();
        // Tutorial steps, players and events live in globals, so what an earlier test left there
        // is reset before a scene is built.
        TutorialReset();
        FreePlayers();
        PlayerCount = 0;
        FrameTicks = 1;
        // Not zero, so that a use time stamped on a container differs from a fresh container's
        // zero.
        GameTime = 100;
        NetGame = IsServer = SplitScreen = LevelOver = 0;
        LocalPlayer1 = 0;
        LocalPlayer2 = -1;
        // A fixed seed makes whatever draws random numbers repeat from run to run.
        RandSeed = 7;
        FrameEvents.clear();
        FrameEventCount = 0;
    }
    void TearDown() override { map_.reset(); }
    // A player in play facing up, keyboard-driven.
    TPlayerRec &AddPlayerAt(int32_t x, int32_t y) {
        // Players are created through the map fixture, so this works only after SetUp has made it.
        // The full 100 mana gives later checks a known amount to count down from.
        TPlayerRec &p = map_->AddTestPlayer(x, y, 0);
        p.Mana = p.MaxMana = 100;
        p.HeroClass = 6;
        return p;
    }
    // Appends a lidless, empty container and returns its index. It is used at (x, y) itself, while
    // the pointer rectangle reaches 20 to either side and 40 up: for (300, 300) that is x 280 to
    // 320 and y 260 to 300.
    static int32_t AddContainer(int16_t x, int16_t y) {
        TContainer &c = Containers[ContainerCount];
        // The slot may hold a container from an earlier scene, so it is cleared before the few
        // fields needed here are set.
        c = TContainer{};
        c.X = x, c.Y = y;
        c.UsePoint = {x, y};
        c.PointerRect[0] = static_cast<int16_t>(x - 20);
        c.PointerRect[1] = static_cast<int16_t>(y - 40);
        c.PointerRect[2] = static_cast<int16_t>(x + 20);
        c.PointerRect[3] = y;
        return ContainerCount++;
    }
    // Returns the new item's index in MapItems, which is what Keys, Inventory and the item events
    // carry. The type only decides what kind of item it is.
    static int32_t AddItem(int16_t type) {
        MapItems[MapItemCount] = TMapItem{};
        MapItems[MapItemCount].ItemType = type;
        return static_cast<int32_t>(MapItemCount++);
    }
    // Searches the events gathered since the list was last cleared, in any order, so a test that
    // repeats a scene has to clear FrameEvents first.
    static bool Logged(int32_t player, uint8_t kind, int32_t other) {
        for (const TFrameEvent &e : FrameEvents)
            if (e.Player == player && e.Kind == kind && e.Other == other)
                return true;
        return false;
    }

    // Made anew in SetUp and released in TearDown, so one test's map does not reach into the next.
    std::unique_ptr<MapFixture> map_;
};

TEST_F(UseTargets, KeyboardPlayersTargetTheNearestInFront) {
    TPlayerRec &p = AddPlayerAt(1000, 1000); // facing up: the probe is at (1000, 950)
    // 45 from the probe, against 40 for the next one. The farther container is added first, so
    // taking the first one in reach would fail the check.
    const int32_t far = AddContainer(1045, 950);
    const int32_t near = AddContainer(960, 950);
    FindUseTarget(p);
    EXPECT_EQ(p.UseTarget, near);
    EXPECT_EQ(p.PendingUseKind, UseKindContainer);

    // A switch as near as the nearer container: the container wins; nearer still, the switch.
    Switches[0] = TSwitch{};
    Switches[0].UsePoint = {1040, 950};
    SwitchCount = 1;
    FindUseTarget(p);
    EXPECT_EQ(p.UseTarget, near);
    // Now 10 from the probe against the container's 40. The switch's index 0 is also the farther
    // container's index, so the target number alone is ambiguous and the kind has to be checked
    // with it.
    Switches[0].UsePoint = {1000, 960};
    FindUseTarget(p);
    EXPECT_EQ(p.UseTarget, 0);
    EXPECT_FALSE(p.UseTargetIsContainer);
    EXPECT_EQ(p.PendingUseKind, UseKindSwitch);

    // Nothing within 50 of the probe; and a mouse player is left alone.
    p.FacingAngle = 180;
    FindUseTarget(p);
    EXPECT_EQ(p.UseTarget, NoPlayer16);
    p.MouseControl = 1;
    // An arbitrary value that must survive the call, since a mouse player's target comes from the
    // pointer instead.
    p.UseTarget = 5;
    FindUseTarget(p);
    EXPECT_EQ(p.UseTarget, 5);
    (void)far;
}

TEST_F(UseTargets, PointerPicksTheLastContainerUnderIt) {
    TPlayerRec &p = AddPlayerAt(500, 500);
    p.MouseControl = 1;
    AddContainer(300, 300);
    AddContainer(310, 300);
    // The point (305, 290) lies in both rectangles, x 280 to 320 and x 290 to 330, so the higher
    // index 1 has to win.
    p.PointerMap[0] = 305;
    p.PointerMap[1] = 290;
    UpdatePointerTarget(0);
    EXPECT_EQ(p.PointerTargetKind, UseKindContainer);
    EXPECT_EQ(p.PointerTarget, 1);
    SetCursorFromTarget();
    EXPECT_EQ(p.CursorKind, UseKindContainer);

    // In a split screen the side bars point at nothing.
    NetGame = SplitScreen = 1;
    IsServer = 1;
    // PointerMap still lies over both containers. Only the position in the view has left the
    // screen, and that alone must be enough to drop the target.
    p.PointerView[0] = -10;
    UpdatePointerTarget(0);
    EXPECT_EQ(p.PointerTargetKind, 0);
}

TEST_F(UseTargets, InventorySlotsUnderThePointer) {
    TPlayerRec &p = AddPlayerAt(500, 500);
    p.InventoryCount = 2;
    p.PointerView[0] = 160, p.PointerView[1] = 510; // slot 1 of one view
    EXPECT_EQ(InventorySlotAtPointer(0), 1);
    // One slot further right. The slot has its place on the screen, but with two items carried
    // only slots 0 and 1 count.
    p.PointerView[0] = 220; // slot 2, empty
    EXPECT_EQ(InventorySlotAtPointer(0), -1);
    // A client's split-screen player: the lower half's rectangles unless it plays the upper one.
    NetGame = IsServer = 1;
    LocalPlayer1 = -1;
    p.RemoteControlled = 1;
    p.CreateFlagA = 1;
    // This view starts 180 from the screen's left edge, so 30 in the view is 210 on the screen,
    // where the lower half has its slot 0.
    p.PointerView[0] = 210 - 180, p.PointerView[1] = 110; // (210, 110) on the screen
    EXPECT_EQ(InventorySlotAtPointer(0), 0);
    // Now the upper half's rectangles apply, and the same point meets none of them.
    p.CreateFlagB = 1;
    EXPECT_EQ(InventorySlotAtPointer(0), -1);
}

TEST_F(UseTargets, OpeningHandsOverItemsAndBoosts) {
    TPlayerRec &p = AddPlayerAt(500, 500);
    const int32_t c = AddContainer(520, 500);
    const int32_t key = AddItem(0), part = AddItem(101);
    // Containers store item indices in single bytes, hence the casts.
    Containers[c].Keys[0] = static_cast<uint8_t>(key);
    Containers[c].Keys[1] = static_cast<uint8_t>(part);
    Containers[c].KeyCount = 2;
    Containers[c].BoostFlags[2] = 1; // a sword
    Containers[c].BoostFlags[3] = 1; // boots
    // StartUse returns 0 when the use begins and 1 when it is refused.
    ASSERT_EQ(StartUse(0, c, UseKindContainer, GameTime, false), 0);
    EXPECT_TRUE(p.ContainerOpened) << "a container without a lid opens at once";
    // Boosts take no inventory slot: two items and two boosts were handed over, yet the count is
    // 2.
    ASSERT_EQ(p.InventoryCount, 2);
    EXPECT_EQ(p.Inventory[0], key);
    EXPECT_EQ(p.Inventory[1], part);
    EXPECT_EQ(Containers[c].KeyCount, 0);
    EXPECT_EQ(Containers[c].BoostFlags[2] + Containers[c].BoostFlags[3], 0);
    EXPECT_EQ(Containers[c].LastUseTime[0], GameTime);
    EXPECT_EQ(p.ItemFlightCount, 2);
    EXPECT_TRUE(Logged(0, GameEventItemTaken, key));
    EXPECT_TRUE(Logged(0, GameEventItemTaken, part));

    // Another player cannot use it meanwhile.
    AddPlayerAt(540, 500);
    // Player 0 has not let go of the container, so player 1 is refused and his record must not
    // show a use either.
    EXPECT_EQ(StartUse(1, c, UseKindContainer, GameTime, false), 1);
    EXPECT_FALSE(PlayerRecords[1].UsingContainer);

    // A lid first opens over 29 steps.
    p.UsingContainer = 0;
    Containers[c].HasLid = 1;
    Containers[c].Keys[0] = static_cast<uint8_t>(key);
    Containers[c].KeyCount = 1;
    StartUse(0, c, UseKindContainer, GameTime, false);
    EXPECT_FALSE(p.ContainerOpened);
    EXPECT_TRUE(Containers[c].LidOpen);
    // One call moves the lid by FrameTicks steps. After 28 it is one short of 29, and the single
    // step below completes it. CheckContainerOpened runs after the tick, as it hands the content
    // over only once the lid is fully up.
    FrameTicks = 28;
    TickContainers();
    CheckContainerOpened(0);
    EXPECT_FALSE(p.ContainerOpened);
    FrameTicks = 1;
    TickContainers();
    CheckContainerOpened(0);
    EXPECT_TRUE(p.ContainerOpened);
    // The two items from the first opening and the key that was put back in.
    EXPECT_EQ(p.InventoryCount, 3);
    // Nobody there: the lid closes.
    p.UsingContainer = 0;
    // More steps than the lid needs, so the progress has to stop at 0 and not run below it.
    FrameTicks = 40;
    TickContainers();
    EXPECT_FALSE(Containers[c].LidOpen);
    EXPECT_EQ(Containers[c].OpenProgress, 0);
}

// Foreign mana suckers bite the opener and spoil the mana, shield and sword hidden there.
TEST_F(UseTargets, ForeignSuckersBiteTheOpener) {
    struct Case {
        float mana;
        bool dies;
    };
    for (const Case &k : {Case{50, false}, Case{20, true}}) {
        SCOPED_TRACE(k.mana);
        FreePlayers();
        PlayerCount = 0;
        // Both cases build the same scene, so containers, players and events of the first must be
        // gone before the second.
        ContainerCount = 0;
        FrameEvents.clear();
        TPlayerRec &p = AddPlayerAt(500, 500);
        TPlayerRec &owner = AddPlayerAt(900, 900);
        p.Mana = k.mana;
        owner.Mana = 90;
        const int32_t c = AddContainer(520, 500);
        Containers[c].SuckerOwners[0] = 1;
        Containers[c].SuckerOwners[1] = 1;
        Containers[c].SuckerOwners[2] = 1;
        // Three suckers take 24 mana together. From 50 the opener keeps 26 and lives; from 20 he
        // cannot pay and is out.
        Containers[c].SuckerOwnerCount = 3;
        Containers[c].BoostFlags[0] = Containers[c].BoostFlags[1] = Containers[c].BoostFlags[4] = 1;
        StartUse(0, c, UseKindContainer, GameTime, false);
        EXPECT_EQ(Containers[c].SuckerOwnerCount, 0);
        EXPECT_EQ(Containers[c].BoostFlags[0] + Containers[c].BoostFlags[1], 0);
        // Still set after the use, so this boost is neither spoiled nor handed out, unlike the
        // sword and boots of an unbitten opening.
        EXPECT_EQ(Containers[c].BoostFlags[4], 1) << "vision keeps";
        EXPECT_EQ(p.IsOut != 0, k.dies);
        if (k.dies) {
            EXPECT_TRUE(Logged(0, GameEventKilled, 1));
            EXPECT_GE(owner.ManaFlowAmount, 24.0f) << "the bite, and the killer's reward";
        } else {
            // 50 less the 24 bitten off, and the same 24 flows to the suckers' owner.
            EXPECT_FLOAT_EQ(p.Mana, 26.0f);
            EXPECT_FLOAT_EQ(owner.ManaFlowAmount, 24.0f);
        }
        // Only an opener who survives the bite is knocked back.
        EXPECT_EQ(p.KnockBack != 0, !k.dies);
    }
}

TEST_F(UseTargets, OwnSuckersStay) {
    AddPlayerAt(500, 500);
    const int32_t c = AddContainer(520, 500);
    // Owner 0 is the opener himself, so neither the suckers' count nor his 100 mana may change.
    Containers[c].SuckerOwners[0] = 0;
    Containers[c].SuckerOwnerCount = 2;
    StartUse(0, c, UseKindContainer, GameTime, false);
    EXPECT_EQ(Containers[c].SuckerOwnerCount, 2);
    EXPECT_FLOAT_EQ(PlayerRecords[0].Mana, 100.0f);
}

TEST_F(UseTargets, CarriedItemsAndTheirLimits) {
    TPlayerRec &p = AddPlayerAt(500, 500);
    const int32_t c = AddContainer(520, 500);
    const int32_t parts[3] = {AddItem(100), AddItem(101), AddItem(102)};
    const int32_t key = AddItem(5);
    EXPECT_TRUE(GiveItem(parts[0], 0, 0, 0));
    // The parts are given out of order, 100, 102, 101, since only having all three matters. The
    // one that completes the set is logged as the skull key, the earlier ones as plain items
    // taken.
    EXPECT_TRUE(GiveItem(parts[2], 0, 0, 0));
    EXPECT_FALSE(HasKeyItems(0));
    EXPECT_TRUE(GiveItem(parts[1], 0, 0, 0));
    EXPECT_TRUE(HasKeyItems(0));
    EXPECT_TRUE(Logged(0, GameEventSkullKey, parts[1]));
    EXPECT_TRUE(Logged(0, GameEventItemTaken, parts[2]));
    // For this function the three parts are the key items. The item of type 5 given further down
    // counts as a non-key item, despite its variable's name.
    EXPECT_FALSE(HasNonKeyItem(0));
    EXPECT_TRUE(HasKeyOfColour(2, 0));

    // Put one back, into the container in use; a full container refuses.
    StartUse(0, c, UseKindContainer, GameTime, false);
    // The second argument is an inventory slot. The slots hold parts 0, 2 and 1 in that order, so
    // slot 1 gives up part 2 and the last one moves down to close the gap.
    PutItemInContainer(0, 1);
    EXPECT_EQ(p.InventoryCount, 2);
    EXPECT_EQ(p.Inventory[1], parts[1]);
    EXPECT_EQ(Containers[c].Keys[0], parts[2]);
    EXPECT_TRUE(Logged(0, GameEventItemPut, parts[2]));
    // Raising the count is enough to make the container full; the refusal looks at the count, not
    // at the entries.
    Containers[c].KeyCount = ContainerItemCapacity;
    PutItemInContainer(0, 0);
    EXPECT_EQ(p.InventoryCount, 2);

    // The inventory holds 32 items: a 33rd stays where it is.
    while (p.InventoryCount < InventoryCapacity)
        ASSERT_TRUE(GiveItem(key, 0, 0, 0));
    EXPECT_FALSE(GiveItem(key, 0, 0, 0));
    EXPECT_TRUE(HasNonKeyItem(0));
    // There is only player 0, so a player number past the count is refused.
    EXPECT_FALSE(GiveItem(key, 7, 0, 0));
}

TEST_F(UseTargets, TheFirstPlayerInTheGateWithTheWholeKeyWins) {
    TempDir data;
    // Saves go below DataPath while UserDataPath is empty, so the won level writes into the
    // temporary folder.
    DataPath = data.Path();
    UserDataPath.clear();
    PlaceExitGate(1000, 1000, 0, 0); // the prisons' gate: entered at x 1026..1082, y 995..998
    const int32_t parts[3] = {AddItem(100), AddItem(101), AddItem(102)};
    // All three stand inside the gate. Player 0 has no parts and is passed over; players 1 and 2
    // both have the whole key, and the lower index wins.
    AddPlayerAt(1050, 996);
    AddPlayerAt(1060, 997);
    AddPlayerAt(1070, 997);
    for (int32_t player : {1, 2})
        for (int32_t part : parts)
            GiveItem(part, player, 0, 0);
    // Player 2's earlier win must not tip the choice towards or against him.
    PlayerRecords[2].LevelsWon = 1;
    PlayerRecords[1].Kills = 3;
    CurrentSave = tSP_SaveGame{};
    CurrentSave.Name = "Hero";
    CurrentSave.Hero = 6;
    CurrentSave.LevelReached = 20;
    CurrentSave.Level = 19;
    CheckLevelExit();
    ASSERT_TRUE(LevelOver);
    EXPECT_EQ(PlayerRecords[1].LevelWinner, 1);
    EXPECT_EQ(PlayerRecords[2].LevelWinner, 0);
    EXPECT_EQ(PlayerRecords[1].LevelsWon, 1);
    EXPECT_EQ(PlayerRecords[1].Score, 33);
    EXPECT_TRUE(Logged(1, GameEventLevelWon, 0));
    EXPECT_EQ(CurrentSave.LevelReached, 19) << "a computer player won: the campaign is not complete";
    // Once over, the level stays won by its winner.
    PlayerRecords[1].X = 0;
    CheckLevelExit();
    EXPECT_EQ(PlayerRecords[1].LevelsWon, 1);
    DataPath.clear();
}

// A won level whose save cannot be written (here the save folder's place is taken by a file) is no
// crash: the level ends as won, the player is told which hero and file and why, and the old save is kept.
TEST_F(UseTargets, ASaveThatCannotBeWrittenIsToldAndTheLevelEndsWon) {
    TempDir data;
    DataPath = data.Path();
    UserDataPath.clear();
    // With a plain file named Saves, opening anything below it fails with ENOTDIR, the reason the
    // message has to give.
    WriteTextFile(data.File("Saves"), "a file in the save folder's place");
    std::vector<std::string> told;
    // Collects the text in place of a message box on the screen, so the test can read it and does
    // not wait for a click.
    SetMessageBoxHook([&](const std::string &, const std::string &text) {
        told.push_back(text);
        return true;
    });
    PlaceExitGate(1000, 1000, 0, 0);
    const int32_t parts[3] = {AddItem(100), AddItem(101), AddItem(102)};
    AddPlayerAt(1050, 996);
    for (int32_t part : parts)
        GiveItem(part, 0, 0, 0);
    CurrentSave = tSP_SaveGame{};
    CurrentSave.Name = "Aldric";
    CurrentSave.Hero = 3;
    EXPECT_NO_THROW(CheckLevelExit());
    // The hook refers to the local list of messages, so it must be gone before that list is.
    SetMessageBoxHook(nullptr);
    EXPECT_TRUE(LevelOver);
    EXPECT_EQ(PlayerRecords[0].LevelWinner, 1);
    EXPECT_EQ(CurrentSave.Level, 1) << "the progress stays with the hero in play";
    // Told exactly once, not again for a further attempt.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("\"Aldric\""), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(data.File("Saves/00.save")), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(std::strerror(ENOTDIR)), std::string::npos) << told[0];
    EXPECT_EQ(ReadTextFile(data.File("Saves")), "a file in the save folder's place");
    DataPath.clear();
}

// The hero's save after winning a level alone: the points of a first win, the next level opened.
TEST_F(UseTargets, WinningALevelOpensTheNext) {
    TempDir data;
    DataPath = data.Path();
    UserDataPath.clear();
    PlaceExitGate(1000, 1000, 0, 0);
    struct Case {
        uint8_t level, reached;
        bool tutorial;
        uint8_t pointsBefore, points, nextLevel, nextReached;
    };
    // A win counts as the first when the level played is the one reached: 4 of 4 gives 4 points
    // and opens 5, and 18 gives 5. Level 19 is the last, so it gives no points and the level
    // stays, but the level reached goes to 20. Replaying 2 with 7 reached changes nothing, nor
    // does the tutorial. In the last case 4 points on two below the maximum would overshoot by 2,
    // so they are cut off there.
    const Case cases[] = {{4, 4, false, 0, 4, 5, 5},
                          {18, 18, false, 0, 5, 19, 19},
                          {19, 19, false, 0, 0, 19, 20},
                          {2, 7, false, 0, 0, 2, 7},
                          {0, 0, true, 0, 0, 0, 0},
                          // A hand-made save's points stop at the most a hero can hold.
                          {4, 4, false, MaxHeroPoints - 2, MaxHeroPoints, 5, 5}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << int{k.level} << "/" << int{k.reached});
        FreePlayers();
        PlayerCount = 0;
        MapItemCount = 0;
        // CheckLevelExit does nothing once a level is over, so the previous case's win has to be
        // undone.
        LevelOver = 0;
        TutorialMode = k.tutorial ? 1 : 0;
        const int32_t parts[3] = {AddItem(100), AddItem(101), AddItem(102)};
        AddPlayerAt(1050, 996);
        for (int32_t part : parts)
            GiveItem(part, 0, 0, 0);
        CurrentSave = tSP_SaveGame{};
        CurrentSave.Name = "Hero";
        CurrentSave.Hero = 6;
        CurrentSave.Level = k.level;
        CurrentSave.LevelReached = k.reached;
        CurrentSave.Points = k.pointsBefore;
        // A value other than 0, so that the tutorial's reset of it can be seen.
        CurrentSave.WorldVideos = 3;
        CheckLevelExit();
        ASSERT_TRUE(LevelOver);
        EXPECT_EQ(CurrentSave.Points, k.points);
        EXPECT_EQ(CurrentSave.Level, k.nextLevel);
        EXPECT_EQ(CurrentSave.LevelReached, k.nextReached);
        EXPECT_EQ(CurrentSave.WorldVideos, k.tutorial ? 0 : 3);
        tSP_SaveGame stored;
        // The save is read back from disk, as the points in memory could be right without being
        // written. Name and hero are the same in all cases, so each win rewrites the first save
        // file and adds no second one.
        ASSERT_TRUE(ReadSaveFile(SaveFolder() + SaveFileName(0), stored));
        EXPECT_EQ(stored.Points, k.points);
    }
    TutorialMode = 0;
    DataPath.clear();
}

} // namespace
