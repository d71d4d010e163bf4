// The menu screens drawn with the demo data on a real offscreen context, each compared with a stored
// picture reduced twice: the main menu with the pointer over a row, the quit question, the credits
// halfway up the screen, and the results of a level with a game history of every kind of event. The frame
// compared is the one a screen change keeps for its transition, so the pointer is not in it. Set
// DUSKVORTH_UPDATE_PICTURES=1 to store them again; the full-size frames are then written beside the build
// as menu_<name>_full.png, to be looked at first.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/fights.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "core/settings.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "data/paks.h"
#include "data/saves.h"
#include "frontend/current_save.h"
#include "frontend/hero_portrait.h"
#include "frontend/hero_screens.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_helpers.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_widgets.h"
#include "frontend/options_screen.h"
#include "frontend/results_frame.h"
#include "render/draw_record.h"
#include "tests/render/gl_window.h"
#include "tests/render/menu_picture.h"
#include "tests/render/stored_picture.h"
#include "tests/support/demo_play.h"
#include "tests/support/temp_dir.h"

TEST_F(MenuPicture, MainMenuWithARowLit) {
    Show(msMainMenu, 400, 460);
    Check("main");
}

// Four seconds on, the scene's starting fog has thinned out over the forest, its rivers and its plants.
TEST_F(MenuPicture, MainMenuOverItsSceneFourSecondsOn) {
    MenuState = msMainMenu;
    FrameTicks = 10;
    for (int i = 0; i < 40; ++i)
        MenuFrame();
    FrameTicks = 1;
    Show(msMainMenu, 790, 590);
    Check("main_over_scene");
}

// Side by side on the save-play-list screen, BACK at x 350 and OK at x 480 (each picture centred on its
// point) must not run into each other.
TEST_F(MenuPicture, TheSavePlayListButtonsStandApart) {
    const TFrameRec *back = GetFrame(SetMenu, 17), *ok = GetFrame(SetMenu, 18);
    ASSERT_NE(nullptr, back);
    ASSERT_NE(nullptr, ok);
    EXPECT_LT(350 - back->Width / 2 + back->Width, 480 - ok->Width / 2);
}

TEST_F(MenuPicture, QuitQuestion) {
    Show(msQuitConfirm, 459, 455);
    Check("quit");
}

TEST_F(MenuPicture, CreditsRising) {
    CreditsTime = 700;
    Show(msCredits, 700, 580);
    Check("credits");
}

TEST_F(MenuPicture, LevelResultsWithTheirHistory) {
    const struct {
        const char *Name;
        uint8_t Hero, Computer, Winner;
        uint16_t Kills, Deaths;
    } players[] = {{"Nia", 4, 0, 1, 2, 1}, {"Witch", 4, 1, 0, 1, 2}, {"Giant", 5, 1, 0, 0, 1}};
    PlayerCount = 3;
    for (int i = 0; i < 3; ++i) {
        TPlayerRec &p = PlayerRecords[i];
        p.Name = players[i].Name;
        p.HeroClass = players[i].Hero;
        p.IsComputer = players[i].Computer;
        p.LevelWinner = players[i].Winner;
        p.Kills = players[i].Kills;
        p.Deaths = players[i].Deaths;
    }
    // A door key and the three parts of the skull key.
    MapItemCount = 4;
    MapItems[0].ItemType = 3;
    for (int k = 0; k < 3; ++k)
        MapItems[1 + k].ItemType = static_cast<int16_t>(100 + k);
    const TFrameEvent events[] = {{1, 3, 0, 0, 1200}, {0, 1, 1, 0, 2150}, {2, 0, 0, 0, 3020},
                                  {0, 3, 1, 0, 4300}, {0, 6, 0, 0, 5110}, {1, 2, 0, 0, 6400},
                                  {0, 7, 0, 0, 7020}, {0, 4, 3, 0, 8800}, {0, 8, 0, 0, 9150}};
    FrameEvents.assign(std::begin(events), std::end(events));
    FrameEventCount = static_cast<uint16_t>(FrameEvents.size());
    CurrentSave.Hero = 4;
    CurrentSave.Points = 2;
    P1Name = "Nia";
    Show(msLevelResults, 732, 558);
    Check("level_results");
}

// In the game history each event's pictures keep to its 44-pixel column: clear of the times written above
// the first row and below the last, and whole at the history's end when it is scrolled all the way.
TEST_F(MenuPicture, TheGameHistorysPicturesKeepClearOfItsTimes) {
    const uint16_t playersBefore = PlayerCount;
    MapItemCount = 4;
    MapItems[0].ItemType = 3;
    for (int k = 0; k < 3; ++k)
        MapItems[1 + k].ItemType = static_cast<int16_t>(100 + k);
    // Every kind with a picture, in the first row and in the last, at even and odd columns, a key used last.
    std::vector<TFrameEvent> events;
    const TFrameEvent kinds[] = {{0, 0, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 2, 0, 0, 0}, {0, 3, 0, 0, 0},
                                 {0, 3, 1, 0, 0}, {0, 3, 2, 0, 0}, {0, 3, 3, 0, 0}, {0, 4, 0, 0, 0},
                                 {0, 6, 0, 0, 0}, {0, 8, 0, 0, 0}, {0, 7, 0, 0, 0}};
    for (int players : {3, 7}) {
        PlayerCount = static_cast<uint16_t>(players);
        for (int row : {0, players - 1})
            for (int shift = 0; shift < 2; ++shift) {
                events.clear();
                for (int k = 0; k < shift; ++k)
                    events.push_back({0, 5, 0, 0, 100});
                for (TFrameEvent e : kinds) {
                    e.Player = static_cast<uint8_t>(row);
                    e.Time = 6000 + static_cast<int32_t>(events.size()) * 100;
                    events.push_back(e);
                }
                FrameEvents = events;
                FrameEventCount = static_cast<uint16_t>(FrameEvents.size());
                for (float scroll : {0.0f, 1e6f}) {
                    const std::string where = std::to_string(players) + " players, row " +
                                              std::to_string(row) + ", shift " + std::to_string(shift) +
                                              ", scroll " + std::to_string(static_cast<int>(scroll));
                    MenuAnimValue = scroll;
                    ResultsScrollSpeed = 0;
                    DrawRecord.Active = true;
                    BeginDrawRecord();
                    DrawResultsFrame(false);
                    DrawRecord.Active = false;
                    std::vector<TDrawnItem> times, pictures;
                    for (const TDrawnItem &i : DrawRecord.Items) {
                        if (i.Kind == TDrawnItem::KindText && i.X > 200 && i.Y >= 70 &&
                            i.Text.find(':') != std::string::npos)
                            times.push_back(i);
                        else if (i.Set == SetMenuGH || i.Set == SetMapKeys)
                            pictures.push_back(i);
                    }
                    ASSERT_FALSE(times.empty()) << where;
                    for (const TDrawnItem &p : pictures) {
                        const std::string what = where + ": set " + std::to_string(p.Set) + " frame " +
                                                 std::to_string(p.Frame) + " at " + std::to_string(int(p.X)) +
                                                 "," + std::to_string(int(p.Y));
                        // The digits of a time lie 8 to 19 pixels below its line's top.
                        for (const TDrawnItem &t : times)
                            EXPECT_FALSE(p.X < t.X + t.W && t.X < p.X + p.W && p.Y < t.Y + 20 &&
                                         t.Y + 8 < p.Y + p.H)
                                << what << " runs into the time " << t.Text << " at " << t.X << "," << t.Y;
                        // The column of the time nearest the picture.
                        float centre = times.front().X + times.front().W / 2;
                        for (const TDrawnItem &t : times)
                            if (std::abs(t.X + t.W / 2 - (p.X + p.W / 2)) <
                                std::abs(centre - (p.X + p.W / 2)))
                                centre = t.X + t.W / 2;
                        const TFrameRec *f = GetFrame(p.Set, p.Frame);
                        ASSERT_NE(nullptr, f);
                        // A column wholly in the history's window (the last one scrolled in ends at 762,
                        // with its pictures inside 760; a time of odd width is centred half a pixel right).
                        if (centre - 22 >= 210 && centre + 22 <= 763) {
                            EXPECT_GE(p.X, centre - 22) << what;
                            EXPECT_LE(p.X + p.W, centre + 22) << what;
                            EXPECT_EQ(p.W, f->Width) << what << " is cut";
                        }
                    }
                }
            }
    }
    FrameEvents.clear();
    FrameEventCount = 0;
    MapItemCount = 0;
    PlayerCount = playersBefore;
}

namespace {

class HeroPicture : public MenuPicture {
protected:
    void SetUp() override {
        MenuPicture::SetUp();
        UserDataPath = dir.Path();
        P1Name = "Nia";
        P1Type = 4;
        P1Pal = 0;
        LoadHeroPortrait(P1Type, P1Pal, PortraitSlotFrame);
        CurrentSave = tSP_SaveGame{};
        CurrentSave.Name = "Nia";
        CurrentSave.Hero = 4;
        for (const char *name : {"Nia", "Bors", "Tamsin"}) {
            tSP_SaveGame save;
            save.Name = name;
            save.Hero = static_cast<uint8_t>(name[0] % 7 + 1);
            WriteNewSave(save);
        }
        WriteNewSave(CurrentSave);
        LoadSave();
    }
    void TearDown() override {
        UserDataPath.clear();
        MenuPicture::TearDown();
    }
};

} // namespace

TEST_F(HeroPicture, SinglePlayerMenu) {
    Show(msSinglePlayer, 400, 450);
    Check("single_player");
}

TEST_F(HeroPicture, NewHero) {
    TextFocus = 1;
    PlayTutorialChoice = 1;
    LobbyOption = 1;
    Show(msNewHero, 700, 560);
    Check("new_hero");
}

TEST_F(HeroPicture, ReplaceQuestion) {
    Show(msReplaceHero, 471, 340);
    Check("replace_hero");
}

TEST_F(HeroPicture, SavedHeroes) {
    Show(msSavedHeroes, 375, 370);
    Check("saved_heroes");
}

TEST_F(HeroPicture, RemoveQuestion) {
    Show(msRemoveHero, 317, 470);
    Check("remove_hero");
}

namespace {
const std::string LongHeroName = [] {
    std::string name;
    while (name.size() < 255)
        name += "Aldric the Unbreakable of the Northern Marches ";
    return name.substr(0, 255);
}();
} // namespace

// A 255-character name cut to the list's panel, a Windows-1250 name in the font's own letters, and a
// UTF-8 name whose bytes the font does not have, each shown as one stand-in.
TEST_F(HeroPicture, SavedHeroesWithLongAndForeignNames) {
    const struct {
        std::string name;
        uint8_t hero;
    } heroes[] = {{LongHeroName, 5},
                  {"Vojt\xEC"
                   "ch \x8A\x9D"
                   "astn\xFD",
                   2},
                  {"Zo\xC3\xAB \xC3\x86r\xC3\xB8sk\xC3\xB8"
                   "bing",
                   3}};
    for (const auto &h : heroes) {
        tSP_SaveGame save;
        save.Name = h.name;
        save.Hero = h.hero;
        WriteNewSave(save);
    }
    LoadSave();
    Show(msSavedHeroes, 375, 355);
    Check("saved_heroes_long_names");
}

TEST_F(HeroPicture, LevelResultsOfAHeroWithALongName) {
    P1Name = LongHeroName;
    CurrentSave.Name = LongHeroName;
    CurrentSave.Points = 2;
    PlayerCount = 1;
    PlayerRecords[0].Name = LongHeroName.substr(0, 31);
    PlayerRecords[0].HeroClass = 4;
    FrameEvents.clear();
    FrameEventCount = 0;
    Show(msLevelResults, 732, 558);
    Check("level_results_long_name");
    PlayerCount = 0;
    PlayerRecords[0] = TPlayerRec{};
}

TEST_F(HeroPicture, LevelsWithTheLockedOnesDimmed) {
    CurrentSave.LevelReached = 7;
    CurrentSave.Level = 3;
    CurrentSave.StrengthPoints = 2;
    Show(msLevels, 215, 240);
    Check("levels");
}

TEST_F(HeroPicture, WorldIntroduction) {
    CurrentSave.WorldVideos = 2;
    Show(msWorldIntro, 400, 490);
    Check("world_intro");
}

TEST_F(MenuPicture, OptionsWithAChoiceUnderThePointer) {
    SetDefaultKeyBindings();
    GameConfig.Device1 = DeviceKeybOnly;
    GameConfig.Device2 = DeviceJoyStick;
    OptionsPlayerOne = 1;
    GammaCorrection = 1.25f;
    OpenOptionsScreen();
    Show(msOptions, 470, 314);
    Check("options");
}
