// The tutorial's step machine, driven as the status panel drives it (one call per drawn frame), with the
// events that other parts of the game report through their hooks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/player_view.h"
#include "core/tutorial.h"
#include "data/map_data.h"
#include "frontend/texts.h"
#include "render/font_text.h"
#include "render/gl_context.h"
#include "tests/core/play_fixture.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/font_fixture.h"
#include "tests/support/game_state_test.h"
#include "world/map_objects.h"
#include "world/pickups.h"
#include "world/traps.h"

namespace {

class Tutorial : public GameStateTest {
protected:
    void SetUp() override {
        InstallGlRecorder();
        BuildFixtureFont(7);
        play = std::make_unique<PlayFixture>();
        play->OpenFloor();
        MouseState.X = MouseState.Y = -1000;
        TutorialStart();
        PickupCount = 0;
        Zoom = 0;
        ViewX = ViewY = 0;
    }
    void TearDown() override {
        TutorialReset();
        TutorialMode = 1; // as the game starts
        TrapCount = 0;
        Magnets.clear();
        Teleports.clear();
    }
    TPlayerRec &Hero(uint16_t device = DeviceMouse, int heroClass = 1) {
        return play->AddHero(700, 1300, device, heroClass);
    }
    // One drawn frame.
    static void Frame() {
        Recorded.Fans.clear();
        TutorialFrame();
        TutorialOverlay();
    }
    static void PressEnter() {
        TutorialEnterPressed = 1;
        Frame();
    }
    std::unique_ptr<PlayFixture> play;
};

TEST_F(Tutorial, TheFirstTextNamesEnterOnlyAwayFromTheMouseAndTheButtonIsDimmedForTheMouse) {
    struct Case {
        uint16_t device;
        std::string text;
        uint8_t buttonAlpha;
    };
    const std::string welcome = MenuTexts2[2];
    for (const Case &c : {Case{DeviceMouse, welcome, 200},
                          Case{DeviceKeybOnly, welcome + " To continue, press the Enter key.", 255},
                          Case{DeviceJoyPad, welcome + " To continue, press the Enter key.", 255}}) {
        GameConfig.Device1 = c.device;
        EXPECT_EQ(TutorialText(0), c.text);
        Frame();
        ASSERT_FALSE(Recorded.Fans.empty());
        // The button's text is the last thing the step draws.
        EXPECT_EQ(Recorded.Fans.back().Vertices.at(0).A, c.buttonAlpha) << c.device;
        EXPECT_EQ(TutorialStep, 0);
        EXPECT_EQ(TutorialWaiting, 1);
    }
}

TEST_F(Tutorial, EnterContinuesExactlyOnce) {
    Hero();
    PressEnter();
    EXPECT_EQ(TutorialStep, 1);
    EXPECT_EQ(TutorialEnterPressed, 0);
    Frame();
    EXPECT_EQ(TutorialStep, 1);
    // A release over the button continues too; a press alone does not.
    MouseState.X = 360, MouseState.Y = 480;
    MouseState.LeftPressed = 1;
    Frame();
    EXPECT_EQ(TutorialStep, 1);
    MouseState.LeftPressed = 0, MouseState.LeftReleased = 1;
    Frame();
    EXPECT_EQ(TutorialStep, 2);
    EXPECT_EQ(TutorialWaiting, 1);
}

TEST_F(Tutorial, KeysAreNamedFromTheFirstPlayersDevice) {
    Hero(DeviceKeybOnly);
    GameConfig.KeySets1[DeviceKeybOnly].LookUp_Containers = 'L';
    GameConfig.KeySets1[DeviceKeybOnly].Switch = 13;
    TutorialStep = 4;
    EXPECT_EQ(TutorialText(4), std::string(MenuTexts2[6]) + " (L) " + MenuTexts2[7] + " (Enter)");
    GameConfig.KeySets1[DeviceMouse].LookUp_Containers = 59993;
    GameConfig.Device1 = DeviceMouse;
    EXPECT_EQ(TutorialText(4), std::string(MenuTexts2[6]) + " (Wheel Down) " + MenuTexts2[7]);
    // A device without a binding set names no key, but for step 4's first the keyboard's.
    GameConfig.Device1 = 7;
    EXPECT_EQ(TutorialText(4), std::string(MenuTexts2[6]) + " (L) " + MenuTexts2[7]);
    EXPECT_EQ(TutorialText(5), std::string(MenuTexts2[8]) + " ()");
}

TEST_F(Tutorial, TheCourseRunsFromTheFirstStepToTheLast) {
    TPlayerRec &hero = Hero(DeviceMouse, 2);
    PickupSpawnCount = 5;
    for (uint16_t i = 0; i < 5; ++i)
        PickupSpawns[i] = TPickupSpawn{0, static_cast<uint16_t>(1700 + 20 * i), 820};
    MapItemCount = 3;
    for (int k = 0; k < 3; ++k)
        MapItems[k].ItemType = static_cast<int16_t>(100 + k);
    auto at = [&](int32_t x, int32_t y, uint8_t floor) {
        return [&hero, x, y, floor] {
            hero.X = x, hero.Y = y, hero.Floor = floor;
            hero.ExactX = x, hero.ExactY = y;
        };
    };
    // The hero takes pickup i as the pickups' own code reports it.
    auto take = [](int kind) {
        return [kind] {
            for (int i = 0; i < PickupCount; ++i)
                if (Pickups[i].Kind == kind) {
                    Pickups[i] = Pickups[PickupCount - 1];
                    --PickupCount;
                    break;
                }
            TutorialSetStep(28 + kind);
        };
    };
    auto enter = [] { TutorialEnterPressed = 1; };
    auto hook = [](int32_t step) { return [step] { TutorialSetStep(step); }; };
    struct Move {
        std::function<void()> act;
        int32_t step;  // after the frame
        uint8_t waits; // TutorialWaiting after the frame
    };
    const std::vector<Move> course = {
        {enter, 1, 1},
        {enter, 2, 1},
        {enter, 3, 1},
        {enter, 4, 1},
        {hook(5), 5, 0}, // the hero took a container's items
        {hook(6), 6, 1}, // the key opened its door
        {enter, 10, 0},
        {at(800, 500, 0), 11, 0}, // in the rats' room: the text shows, the hero walks
        {hook(12), 12, 1},        // the second key opened its doors
        {enter, 13, 0},
        {at(1100, 500, 0), 13, 0}, // the doors behind him lock again
        {hook(14), 14, 1},         // the Mana Pool filled him up
        {enter, 15, 0},
        {[] { SpecialPracticeTime = 4; }, 16, 1}, // four uses of the Magician's skill
        {enter, 17, 0},
        {hook(18), 18, 0},                 // the turbo ran out while he walked
        {[] { ItemUseCount = 4; }, 19, 0}, // four bombs
        {[] { ItemUseCount = 4; }, 20, 0}, // four fire traps
        {[] { ItemUseCount = 9; }, 20, 0},
        {[] { ItemUseCount = 10; }, 21, 0}, // ten mana suckers
        {hook(22), 22, 0},                  // a magnet
        {hook(26), 26, 0},                  // the second teleport too near the first
        {hook(23), 23, 1},                  // and then far enough
        {enter, 24, 0},
        {hook(25), 25, 1}, // the switch turned the loaded guillotine
        {enter, 27, 0},
        {take(0), 28, 1},
        {enter, 27, 0},
        {take(1), 29, 1},
        {enter, 27, 0},
        {take(2), 30, 1},
        {enter, 27, 0},
        {take(3), 31, 1},
        {enter, 27, 0},
        {take(4), 32, 1},
        {enter, 33, 0},             // no pickup left
        {at(1600, 1400, 1), 34, 1}, // up on the first floor
        {enter, 110, 0},
        {enter, 35, 0}, // the opponent comes
        {[] { TutorialKillCount = 3; }, 36, 0},
        {at(600, 1100, 2), 37, 1}, // down in the underground
        {enter, 38, 0},
        {[&hero] {
             hero.InventoryCount = 3;
             hero.Inventory[0] = 0, hero.Inventory[1] = 1, hero.Inventory[2] = 2;
         },
         39, 1},
        {enter, 40, 1},
        {enter, 41, 0},
        {enter, 41, 0},
    };
    hero.Mana = 10;
    Frame();
    for (size_t i = 0; i < course.size(); ++i) {
        const int32_t before = TutorialStep;
        course[i].act();
        Frame();
        ASSERT_EQ(TutorialStep, course[i].step) << "move " << i << " from step " << before;
        EXPECT_EQ(TutorialWaiting, course[i].waits) << "move " << i << " at step " << TutorialStep;
        if (TutorialStep == 25) {
            EXPECT_EQ(PickupCount, 0);
        }
        if (before == 25) { // the five boosts are out
            EXPECT_EQ(PickupCount, 5);
        }
        if (before == 110) {
            ASSERT_EQ(PlayerCount, 2);
            const TPlayerRec &opponent = PlayerRecords[1];
            EXPECT_EQ(opponent.Name, BotNames[6]);
            EXPECT_EQ(opponent.HeroClass, 2);
            EXPECT_TRUE(opponent.IsComputer);
            EXPECT_EQ(opponent.Floor, 1);
            EXPECT_EQ(opponent.X, 1100);
            EXPECT_EQ(opponent.Y, 1500);
        }
    }
    EXPECT_EQ(DoorsRelocked, 1);
}

TEST_F(Tutorial, StepsWithoutARowDoNothing) {
    Hero();
    for (int32_t step : {7, 8, 9, 42, 109}) {
        TutorialStep = step;
        TutorialWaiting = 0;
        TutorialEnterPressed = 1;
        Frame();
        EXPECT_EQ(TutorialStep, step);
        EXPECT_TRUE(Recorded.Fans.empty());
        EXPECT_EQ(TutorialText(step), "");
    }
}

TEST_F(Tutorial, OutsideTheTutorialNothingRuns) {
    Hero();
    NetGame = 1;
    TutorialEnterPressed = 1;
    Frame();
    TutorialSetStep(5);
    EXPECT_EQ(TutorialStep, 0);
    EXPECT_TRUE(Recorded.Fans.empty());
    EXPECT_TRUE(TutorialItemAllowed(5));
    EXPECT_TRUE(TutorialSpecialAllowed());
    NetGame = 0;
}

TEST_F(Tutorial, HeroItemsUnlockOneByOne) {
    struct Case {
        int32_t step;
        int32_t lastAllowed; // the last usable slot, -1 none
    };
    for (const Case &c : {Case{14, -1}, Case{17, 0}, Case{18, 1}, Case{20, 3}, Case{22, 5}, Case{41, 5}}) {
        TutorialStep = c.step;
        for (int32_t slot = 0; slot < 6; ++slot)
            EXPECT_EQ(TutorialItemAllowed(slot), slot <= c.lastAllowed) << c.step << " " << slot;
    }
    TutorialStep = 14;
    EXPECT_FALSE(TutorialSpecialAllowed());
    TutorialStep = 15;
    EXPECT_TRUE(TutorialSpecialAllowed());
}

TEST_F(Tutorial, MarkersWaitFadeInFadeOutAndGo) {
    FrameTicks = 1;
    AddTutorialMarker(0, 0, 100, 60, 30, 80, 300, false);
    ASSERT_EQ(TutorialMarkerCount, 1);
    const TTutorialMarker &m = TutorialMarkers[0];
    EXPECT_EQ(m.FadeIn, 26);
    EXPECT_EQ(m.MaxAlpha, 255);
    EXPECT_EQ(m.RadiusX, 50);
    for (int i = 0; i < 29; ++i)
        UpdateTutorialMarkers();
    EXPECT_EQ(m.Delay, 1);
    EXPECT_EQ(m.Age, 0);
    UpdateTutorialMarkers();
    EXPECT_EQ(m.Age, 1);
    for (int i = 0; i < 25; ++i)
        UpdateTutorialMarkers();
    EXPECT_EQ(TutorialMarkerAlpha(m), 255); // fully in at its 26th step
    for (int i = 0; i < 53; ++i)
        UpdateTutorialMarkers();
    EXPECT_EQ(m.Age, 79);
    EXPECT_GT(TutorialMarkerAlpha(m), 0);
    UpdateTutorialMarkers();
    EXPECT_EQ(TutorialMarkerCount, 0);

    // Steps beyond the delay count towards the age; a one-step marker goes at its first step.
    FrameTicks = 4;
    AddTutorialMarker(0, 0, 10, 10, 30, 80, 255, false);
    AddTutorialMarker(0, 0, 10, 10, 0, 1, 255, false);
    EXPECT_EQ(TutorialMarkers[1].FadeIn, 1);
    UpdateTutorialMarkers();
    EXPECT_EQ(TutorialMarkerCount, 1);
    for (int i = 0; i < 7; ++i)
        UpdateTutorialMarkers();
    EXPECT_EQ(TutorialMarkers[0].Age, 2);
    FrameTicks = 1;
}

TEST_F(Tutorial, AMarkerIsAStarTurningWithItsAgeAndAMapMarkerFollowsTheView) {
    Hero();
    TutorialStep = 41;
    AddTutorialMarker(400, 300, 200, 100, 0, 90, 255, false);
    AddTutorialMarker(1000, 900, 200, 100, 0, 90, 255, true);
    Zoom = 0.5f;
    ViewX = 800, ViewY = 700;
    Frame();
    ASSERT_EQ(Recorded.Fans.size(), 2u);
    for (const TRecordedFan &fan : Recorded.Fans) {
        ASSERT_EQ(fan.Mode, static_cast<GLenum>(GL_TRIANGLE_FAN));
        ASSERT_EQ(fan.Vertices.size(), 18u);
        EXPECT_EQ(fan.Vertices[0].R, 180);
        EXPECT_EQ(fan.Vertices[0].A, 255 * 1 / 30);
        EXPECT_EQ(fan.Vertices[1].A, 0);
        EXPECT_EQ(fan.Vertices[2].R, 255);
    }
    const std::vector<TRecordedVertex> &screen = Recorded.Fans[0].Vertices;
    EXPECT_EQ(screen[0].X, 400);
    // Age 1: the first rim point lies one degree past the right.
    EXPECT_EQ(screen[1].X, 400 + 99);
    EXPECT_EQ(screen[1].Y, 300);
    EXPECT_EQ(screen[5].X, 400 - 1); // a quarter turn on: one degree past the bottom
    EXPECT_EQ(screen[5].Y, 300 + 49);
    const std::vector<TRecordedVertex> &map = Recorded.Fans[1].Vertices;
    EXPECT_EQ(map[0].X, 400);
    EXPECT_EQ(map[0].Y, 400);
    EXPECT_EQ(map[1].X, 400 + 199);
}

TEST_F(Tutorial, TextsWrapAtWordsWithinTheirWidth) {
    // Fixture glyphs: 'A' advances 3 and is 7 wide as the last, 'E' 7 and 11, a blank advances 10.
    ASSERT_EQ(TextWidth("AA AA"), 26);
    struct Case {
        std::string text;
        int32_t width;
        std::vector<std::string> lines;
    };
    for (const Case &c :
         {Case{"AA AA AA", 26, {"AA AA", "AA"}}, Case{"AA EEEEEEEE AA", 30, {"AA", "EEEEEEEE", "AA"}},
          Case{"AA  AA A", 60, {"AA AA A"}}, Case{"AA AA A", 26, {"AA AA", "A"}}, Case{"", 30, {}}}) {
        EXPECT_EQ(TutorialWrapLines(c.text, c.width), c.lines) << c.text;
    }
    Recorded.Fans.clear();
    TutorialWrapText("AA AA AA", 100, 50, 26);
    ASSERT_EQ(Recorded.Fans.size(), 6u);
    EXPECT_EQ(Recorded.Fans[4].Vertices[0].Y - Recorded.Fans[0].Vertices[0].Y, FontLineHeight);
}

TEST_F(Tutorial, StoppingAndWalkingTheHero) {
    TPlayerRec &hero = Hero();
    TutorialWaiting = 0;
    hero.Moving = 1;
    hero.WalkingToUse = 1;
    hero.WalkPath = {3, 4};
    hero.Waypoint[0] = 900;
    hero.FightPress = 1;
    TutorialStopPlayer();
    EXPECT_TRUE(hero.WalkPath.empty());
    EXPECT_EQ(hero.Waypoint[0], hero.X);
    EXPECT_EQ(hero.PathGoal[1], hero.Y);
    EXPECT_EQ(hero.Moving, 0);
    EXPECT_EQ(hero.WalkingToUse, 0);
    EXPECT_EQ(hero.FightPress, 0);
    EXPECT_EQ(TutorialWaiting, 1);
    // The open floor has no walk points: the hero heads straight for the point.
    TutorialWalkTo(1132, 500, 1200, 510);
    EXPECT_EQ(hero.Waypoint[0], 1132);
    EXPECT_EQ(hero.Waypoint[1], 500);
    EXPECT_EQ(hero.PointerMap[0], 1200);
    EXPECT_EQ(hero.PointerMap[1], 510);
}

TEST_F(Tutorial, ATrapHoldsAMagnetAndATeleport) {
    TrapCount = 1;
    Traps[0] = TTrap{};
    Traps[0].KillBox[0] = 100, Traps[0].KillBox[1] = 200, Traps[0].KillBox[2] = 140,
    Traps[0].KillBox[3] = 260;
    Magnets.resize(1);
    Magnets[0].X = 100, Magnets[0].Y = 260; // on the edge
    MagnetCount = 1;
    Teleports.resize(1);
    Teleports[0].ExitX = 150, Teleports[0].ExitY = 220;
    TeleportCount = 1;
    EXPECT_FALSE(TrapHoldsHeroObject(0));
    Teleports[0].ExitX = 120;
    EXPECT_TRUE(TrapHoldsHeroObject(0));
    EXPECT_FALSE(TrapHoldsHeroObject(1));
    EXPECT_FALSE(TrapHoldsHeroObject(-1));
}

TEST_F(Tutorial, TheSkillLessonMeasuresEachHeroItsOwnWay) {
    TPlayerRec &hero = Hero(DeviceMouse, 3);
    FrameTicks = 100;
    hero.RunningOn = 1;
    EXPECT_FALSE(SpecialPracticeDone()); // standing still
    hero.Moving = 1;
    EXPECT_FALSE(SpecialPracticeDone());
    EXPECT_FALSE(SpecialPracticeDone());
    EXPECT_TRUE(SpecialPracticeDone());
    hero.HeroClass = 7;
    SpecialPracticeTime = 0;
    hero.TracksOn = 1;
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(SpecialPracticeDone());
    EXPECT_TRUE(SpecialPracticeDone());
    FrameTicks = 1;
    hero.HeroClass = 4;
    SpecialPracticeTime = 3;
    EXPECT_FALSE(SpecialPracticeDone());
    SpecialPracticeTime = 4;
    EXPECT_TRUE(SpecialPracticeDone());
    hero.HeroClass = 1;
    EXPECT_FALSE(SpecialPracticeDone()); // no beasts cast
}

} // namespace
