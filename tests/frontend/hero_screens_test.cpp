// The campaign's hero screens driven as a person drives them: a hero created, asked about when one of the
// same name and class exists, replaced or kept; the saved heroes listed, scrolled, chosen and removed
// after the question; the level choice with its locked levels; the spending of level-up points. The menu
// frame here drops a game's start request instead of loading the level, so each start is seen with what
// it would load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/players.h"
#include "core/settings.h"
#include "data/saves.h"
#include "frontend/current_save.h"
#include "frontend/hero_screens.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_screens.h"
#include "frontend/results_frame.h"
#include "frontend/tooltip.h"
#include "media/music.h"
#include "render/draw_record.h"
#include "tests/support/game_state_test.h"
#include "tests/support/menu_driver.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> SaveFiles(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir + "Saves"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

tSP_SaveGame Hero(const std::string &name, uint8_t hero) {
    tSP_SaveGame s;
    s.Name = name;
    s.Hero = hero;
    return s;
}

void Write(tSP_SaveGame save) {
    WriteNewSave(save);
}

class HeroScreens : public GameStateTest {
protected:
    void SetUp() override {
        InstallMenuFixtureFrames();
        DataPath = data.Path();
        UserDataPath = data.Path();
        TickCalls.MenuFrame = &MenuFrameWithoutRequests;
        MenuRequests = TMenuRequests{};
        InMenu = 1;
        NetGame = 0;
        LobbyOption = 1;
        CurrentSave = tSP_SaveGame{};
        SaveGameIndex = 0;
        LoadSave();
    }
    void Show(uint16_t state) {
        MenuState = state;
        driver.Ticks(2);
    }
    // The new-hero screen as the single-player menu opens it, for a hero of this name and class.
    void NewHero(const std::string &name, uint8_t hero) {
        Show(msSinglePlayer);
        ASSERT_TRUE(driver.ClickFrame(22));
        ASSERT_EQ(MenuState, msNewHero);
        P1Name = name;
        P1Type = hero;
        driver.Ticks(1);
    }
    TempDir data;
    TMenuDriver driver;
};

} // namespace

TEST_F(HeroScreens, ANewHeroIsWrittenAndItsFirstGameRequested) {
    const struct {
        bool Tutorial;
        const char *Map;
        uint8_t WorldVideos;
    } cases[] = {{true, "tutorial", 0}, {false, "map01_01.mpk", 1}};
    InitMusicTable();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Map);
        MusicTrackIndex = 3;
        NewHero(c.Tutorial ? "Tutee" : "Nia", 4);
        ASSERT_TRUE(driver.ClickText("Hard"));
        if (!c.Tutorial) {
            ASSERT_TRUE(driver.ClickText("~Play tutorial"));
        }
        MenuRequests.GameStarts = 0;
        ASSERT_TRUE(driver.ClickFrame(43));
        EXPECT_EQ(MenuRequests.GameStarts, 1);
        EXPECT_EQ(MenuState, msWorldIntro);
        EXPECT_EQ(NetGame, 0);
        const std::string expected = c.Tutorial ? "tutorial" : DataPath + c.Map;
        EXPECT_EQ(LevelFileName, expected);
        EXPECT_EQ(MusicTracks[0][MusicTrackIndex + 1], "Prisons") << "the first level's music is the theme";
        ASSERT_TRUE(FindSave(P1Name, 4));
        LoadSave();
        const tSP_SaveGame &saved = SaveGames.back();
        EXPECT_EQ(saved.Difficulty, 2);
        EXPECT_EQ(saved.WorldVideos, c.WorldVideos);
        EXPECT_EQ(saved.LevelReached, 0);
    }
}

// The world introduction's Continue starts the level, whose transition is the fall into the depth (the
// style after 1).
TEST_F(HeroScreens, TheWorldIntroductionsContinueStartsTheLevelFallingIntoTheDepth) {
    CurrentSave = Hero("Nia", 4);
    CurrentSave.WorldVideos = 2;
    Show(msWorldIntro);
    TransitionStyle = 0;
    MenuRequests.GameStarts = 0;
    ASSERT_TRUE(driver.ClickText("Continue"));
    EXPECT_EQ(MenuRequests.GameStarts, 1);
    EXPECT_EQ(TransitionStyle, 1);
}

// A name typed faster than the frames run (every key of it before the next tick) is kept whole, in order,
// with its capitals; so is a correction with Backspace.
TEST_F(HeroScreens, ANameTypedWithinOneFrameKeepsEveryLetter) {
    NewHero("", 4);
    const struct {
        uint16_t Code;
        uint8_t Shift;
    } keys[] = {{'A', 1}, {'L', 0}, {'D', 0}, {'E', 0}, {8, 0}, {'R', 0}, {'I', 0}, {'C', 0}};
    for (const auto &k : keys) {
        FormKeyDown(k.Code, k.Shift);
        FormKeyUp(k.Code, k.Shift);
    }
    driver.Ticks(10);
    EXPECT_EQ(P1Name, "Aldric");
}

TEST_F(HeroScreens, AHeroOfTheSameNameAndClassIsReplacedOnlyAfterTheQuestion) {
    tSP_SaveGame old = Hero("Nia", 4);
    old.LevelReached = 7;
    WriteNewSave(old);
    Write(Hero("Nia", 5));

    NewHero("Nia", 4);
    ASSERT_TRUE(driver.ClickFrame(43));
    EXPECT_EQ(MenuState, msReplaceHero);
    EXPECT_EQ(MenuRequests.GameStarts, 0);
    ASSERT_TRUE(driver.ClickFrame(37));
    EXPECT_EQ(MenuState, msNewHero);
    driver.Key('X', 1);
    EXPECT_EQ(P1Name, "NiaX") << "the refused question leads back to the editable screen";
    driver.Key(8);

    ASSERT_TRUE(driver.ClickFrame(43));
    ASSERT_EQ(MenuState, msReplaceHero);
    driver.Key('X', 1);
    EXPECT_EQ(P1Name, "Nia") << "the question takes no typing";
    ASSERT_TRUE(driver.ClickFrame(38));
    EXPECT_EQ(MenuRequests.GameStarts, 1) << "accepted, the hero is created at once";
    EXPECT_EQ(MenuState, msWorldIntro);
    EXPECT_EQ(SaveFiles(data.Path()), (std::vector<std::string>{"00.save", "01.save"}));
    LoadSave();
    ASSERT_EQ(SaveGameCount, 2);
    EXPECT_EQ(SaveGames[0].LevelReached, 0) << "the old hero's progress is gone";

    // The same name with a third class is another hero: no question.
    NewHero("Nia", 6);
    ASSERT_TRUE(driver.ClickFrame(43));
    EXPECT_EQ(MenuRequests.GameStarts, 2);
    EXPECT_EQ(SaveFiles(data.Path()).size(), 3u);
}

TEST_F(HeroScreens, TheClassArrowsWrapAround) {
    NewHero("Nia", 1);
    ASSERT_TRUE(driver.ClickFrame(24));
    EXPECT_EQ(P1Type, 7);
    ASSERT_TRUE(driver.ClickFrame(25));
    ASSERT_TRUE(driver.ClickFrame(25));
    EXPECT_EQ(P1Type, 2);
    driver.Key(27);
    EXPECT_EQ(MenuState, msSinglePlayer);
}

TEST_F(HeroScreens, TheSavedHeroesScrollWithinTheList) {
    for (int i = 0; i < 10; ++i)
        Write(Hero("Hero" + std::to_string(i), static_cast<uint8_t>(1 + i % 7)));
    // Hero2 and Hero9 are both of class 3.
    Show(msSinglePlayer);
    ASSERT_TRUE(driver.ClickFrame(7));
    ASSERT_EQ(MenuState, msSavedHeroes);
    EXPECT_EQ(SaveGameCount, 10);
    for (int i = 0; i < 6; ++i) {
        FormMouseWheelDown();
        driver.Ticks(2);
    }
    EXPECT_EQ(SaveGameIndex, 3) << "seven rows shown, the last hero in the last";
    EXPECT_NE(FindDrawnText("Hero9 (Skeleton Warrior)"), nullptr);
    EXPECT_EQ(FindDrawnText("Hero2 (Skeleton Warrior)"), nullptr);
    for (int i = 0; i < 5; ++i)
        driver.Click(605, 360);
    EXPECT_EQ(SaveGameIndex, 0);

    ASSERT_TRUE(driver.ClickText("Hero2 (Skeleton Warrior)"));
    EXPECT_EQ(MenuState, msLevels);
    EXPECT_EQ(CurrentSave.Name, "Hero2");
    EXPECT_EQ(P1Name, "Hero2");
    EXPECT_EQ(P1Type, 3);
}

// The screen says how a hero is removed: the pointer on a hero's row shows that the right button does it.
TEST_F(HeroScreens, ASavedHerosRowTellsThatTheRightButtonRemovesIt) {
    Write(Hero("Hero0", 2));
    Show(msSinglePlayer);
    ASSERT_TRUE(driver.ClickFrame(7));
    const TDrawnItem *row = FindDrawnText("Hero0 (Magician)");
    ASSERT_NE(row, nullptr);
    int x = 0, y = 0;
    ItemClickPoint(*row, x, y);
    SetTooltip("", "");
    driver.Move(x, y);
    EXPECT_EQ(TooltipLine1, SavedHeroPlayTip);
    EXPECT_EQ(TooltipLine2, SavedHeroRemoveTip);
    EXPECT_NE(TooltipLine2.find("RIGHT BUTTON - Remove"), std::string::npos);
}

TEST_F(HeroScreens, AHeroIsRemovedOnlyWhenTheQuestionIsAccepted) {
    for (int i = 0; i < 3; ++i)
        Write(Hero("Hero" + std::to_string(i), 2));
    Show(msSinglePlayer);
    ASSERT_TRUE(driver.ClickFrame(7));
    driver.Ticks(1);
    ASSERT_TRUE(driver.RightClickText("Hero1 (Magician)"));
    ASSERT_EQ(MenuState, msRemoveHero);
    EXPECT_EQ(CurrentSave.Name, "Hero1");
    driver.Key(27);
    EXPECT_EQ(MenuState, msSavedHeroes);
    EXPECT_EQ(SaveFiles(data.Path()).size(), 3u);

    ASSERT_TRUE(driver.RightClickText("Hero1 (Magician)"));
    ASSERT_TRUE(driver.ClickFrame(38));
    EXPECT_EQ(MenuState, msSavedHeroes);
    EXPECT_EQ(SaveFiles(data.Path()), (std::vector<std::string>{"00.save", "02.save"}));
    EXPECT_EQ(SaveGameCount, 2);
    EXPECT_EQ(FindDrawnText("Hero1 (Magician)"), nullptr);
}

TEST_F(HeroScreens, LockedLevelsAreDimmedAndCannotBeChosen) {
    CurrentSave = Hero("Nia", 4);
    CurrentSave.LevelReached = 10;
    CurrentSave.Level = 2;
    CurrentSave.WorldVideos = 1;
    Show(msLevels);
    const TDrawnItem *open = FindDrawnText("Cold Mist"); // level 6
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->Hoverable);
    const TDrawnItem *beyond = FindDrawnText("Fire Of Damned"); // level 11: locked
    ASSERT_NE(beyond, nullptr);
    EXPECT_EQ(beyond->A, 32);
    EXPECT_FALSE(beyond->Hoverable);
    ASSERT_TRUE(driver.ClickText("Fire Of Damned"));
    EXPECT_EQ(CurrentSave.Level, 2);
    const TDrawnItem *chosen = FindDrawnText("Killed Off");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->A, 255);
    EXPECT_FALSE(chosen->Hoverable) << "the chosen level is no button";

    // The first level of the third world marks it reached when it is played.
    ASSERT_TRUE(driver.ClickText("Treasure Mystify"));
    EXPECT_EQ(CurrentSave.Level, 10);
    ASSERT_TRUE(driver.ClickFrame(43));
    EXPECT_EQ(MenuRequests.GameStarts, 1);
    EXPECT_EQ(LevelFileName, DataPath + "Map03_01.mpk");
    EXPECT_EQ(CurrentSave.WorldVideos, 3);
    LoadSave();
    ASSERT_EQ(SaveGameCount, 1);
    EXPECT_EQ(SaveGames[0].WorldVideos, 3);

    ASSERT_TRUE(driver.ClickFrame(44));
    EXPECT_EQ(MenuState, msMainMenu) << "back from the levels leads to the main menu";
}

TEST_F(HeroScreens, LevelUpPointsAreSpentOnePerPress) {
    CurrentSave = Hero("Nia", 5);
    CurrentSave.Points = 3;
    P1Name = "Nia";
    Show(msLevelResults);
    ASSERT_NE(FindDrawnText("You Have 3 Points To Level Up:"), nullptr);
    ASSERT_TRUE(driver.ClickText("Add Point To Strength"));
    ASSERT_TRUE(driver.ClickText("Add Point To Speed"));
    ASSERT_TRUE(driver.ClickText("Add Point To Strength"));
    EXPECT_EQ(CurrentSave.Points, 0);
    EXPECT_EQ(CurrentSave.StrengthPoints, 2);
    EXPECT_EQ(CurrentSave.SpeedPoints, 1);
    ASSERT_NE(FindDrawnText("You Have No Points To Level Up."), nullptr);
    ASSERT_TRUE(driver.ClickText("Add Point To Strength"));
    EXPECT_EQ(CurrentSave.StrengthPoints, 2) << "no points, no effect";
    EXPECT_NE(FindDrawnText("Strength: " + std::to_string(HeroStrengthShown(5) + 2)), nullptr);
    ReplaceConfirmed = 1;
    ASSERT_TRUE(driver.ClickFrame(18));
    EXPECT_EQ(MenuState, msLevels);
    EXPECT_EQ(ReplaceConfirmed, 0);
    LoadSave();
    ASSERT_EQ(SaveGameCount, 1);
    EXPECT_EQ(SaveGames[0].StrengthPoints, 2);
}

// Spending stops at the most a hero can hold: a hand-made hero with 255 strength once wrapped to a small
// number on the next "Add Point".
TEST_F(HeroScreens, LevelUpPointsStopAtTheMostAHeroCanHold) {
    CurrentSave = Hero("Nia", 5);
    CurrentSave.Points = 3;
    CurrentSave.StrengthPoints = MaxHeroPoints - 1;
    P1Name = "Nia";
    Show(msLevelResults);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(driver.ClickText("Add Point To Strength"));
    EXPECT_EQ(CurrentSave.StrengthPoints, MaxHeroPoints);
    EXPECT_EQ(CurrentSave.Points, 2) << "the point that could not be spent is kept";
    EXPECT_NE(FindDrawnText("Strength: " + std::to_string(HeroStrengthShown(5) + MaxHeroPoints)), nullptr);
    ASSERT_TRUE(driver.ClickText("Add Point To Speed"));
    EXPECT_EQ(CurrentSave.SpeedPoints, 1);
    EXPECT_EQ(CurrentSave.Points, 1);
}

namespace {
// The texts of the last frame centred in the panel Left..Right on the rows Top..Bottom (their Y) that reach
// outside it.
std::vector<std::string> TextsOutside(float left, float right, float top, float bottom) {
    std::vector<std::string> outside;
    for (const TDrawnItem &item : DrawRecord.Items) {
        const float centre = item.X + item.W / 2;
        if (item.Kind == TDrawnItem::KindText && item.Y >= top && item.Y <= bottom && centre >= left &&
            centre <= right && (item.X < left || item.X + item.W > right))
            outside.push_back(item.Text);
    }
    return outside;
}

const std::string LongName = [] {
    std::string name;
    while (name.size() < 255)
        name += "Aldric the Unbreakable of the Northern Marches ";
    return name.substr(0, 255);
}();
} // namespace

// A 255-character name (the most a save holds) is cut to its panel, with "..." to say so, on every screen
// that shows a hero's name.
TEST_F(HeroScreens, LongHeroNamesStayInsideTheirPanels) {
    Write(Hero(LongName, 5));
    Write(Hero("Zo\xC3\xAB", 3)); // a UTF-8 name: its bytes are not in the font
    Show(msSinglePlayer);
    ASSERT_TRUE(driver.ClickFrame(7));
    ASSERT_EQ(MenuState, msSavedHeroes);
    EXPECT_EQ(TextsOutside(180, 570, 344, 344 + 16 * 7), std::vector<std::string>{});
    const TDrawnItem *row = nullptr;
    for (const TDrawnItem &item : DrawRecord.Items)
        if (item.Kind == TDrawnItem::KindText && item.Text.rfind("Aldric the", 0) == 0)
            row = &item;
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->Text.find("... (Stone Golem)"), std::string::npos) << row->Text;
    EXPECT_NE(FindDrawnText("Zo\xC3\xAB (Skeleton Warrior)"), nullptr) << "a name that fits is whole";

    ASSERT_TRUE(driver.ClickText(row->Text));
    ASSERT_EQ(MenuState, msLevels);
    EXPECT_EQ(P1Name, LongName) << "the hero keeps its whole name";
    EXPECT_EQ(TextsOutside(410, 760, 340, 470), std::vector<std::string>{});

    PlayerCount = 1;
    PlayerRecords[0].Name = LongName.substr(0, 31); // a player's name holds no more
    PlayerRecords[0].HeroClass = 5;
    Show(msLevelResults);
    EXPECT_EQ(TextsOutside(315, 485, 469, 469), std::vector<std::string>{});
    for (const TDrawnItem &item : DrawRecord.Items)
        if (item.Kind == TDrawnItem::KindText && item.X == 17) {
            EXPECT_LE(item.X + item.W, 175) << "the results table's first column: " << item.Text;
        }
    PlayerCount = 0;

    CurrentSave = Hero(LongName, 5);
    driver.Key(27);
    Show(msSinglePlayer);
    ASSERT_TRUE(driver.ClickFrame(22));
    ASSERT_EQ(MenuState, msNewHero);
    P1Name = LongName;
    driver.Ticks(1);
    EXPECT_EQ(TextsOutside(505, 690, 358, 358), std::vector<std::string>{}) << "the name's end and the caret";
    Show(msReplaceHero);
    EXPECT_EQ(TextsOutside(210, 590, 235, 235), std::vector<std::string>{});
    Show(msRemoveHero);
    EXPECT_EQ(TextsOutside(160, 640, 365, 365), std::vector<std::string>{});
}
