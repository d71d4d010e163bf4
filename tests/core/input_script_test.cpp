#include "core/game_state.h"
#include "core/input.h"
#include "core/input_script.h"
#include "core/main_form.h"
#include "core/settings.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "frontend/menu.h"
#include "platform/window.h"
#include "render/draw_record.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
// A text drawn with its top-left corner at x, y, 60 by 16 pixels, its glyphs on rows y+7 to y+22.
TDrawnItem TextAt(const std::string &text, float x, float y) {
    TDrawnItem item;
    item.Kind = TDrawnItem::KindText;
    item.Text = text;
    item.X = x, item.Y = y, item.W = 60, item.H = 16;
    item.InkTop = static_cast<int16_t>(y + 7), item.InkBottom = static_cast<int16_t>(y + 23);
    return item;
}

TDrawnItem MenuPictureAt(int frame, float x, float y) {
    TDrawnItem item;
    item.Set = SetMenu;
    item.Frame = static_cast<int16_t>(frame);
    item.X = x, item.Y = y, item.W = 200, item.H = 40;
    return item;
}

// The frame of the menu set a script clicks: a button's picture with the box it reacts in, as MenuButton
// draws it.
TDrawnItem ButtonAt(int frame, int x, int y) {
    TDrawnItem item = MenuPictureAt(frame, static_cast<float>(x - 100), static_cast<float>(y));
    item.Hoverable = true;
    item.HoverLeft = static_cast<int16_t>(x - 100), item.HoverTop = static_cast<int16_t>(y + 3);
    item.HoverRight = static_cast<int16_t>(x + 100), item.HoverBottom = static_cast<int16_t>(y + 44);
    return item;
}

void WriteScript(const std::string &path, const char *text) {
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
}

TEST(InputScript, ParsesEventsInTickOrder) {
    std::vector<TScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript("# a comment\n20 keyup 65\n\n10 keydown 65 4\n15 mousedown 2 10 20\n"
                                 "16 wheel up\n30 close\n",
                                 events, error))
        << error;
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].Tick, 10);
    EXPECT_EQ(events[0].Type, TScriptEvent::KeyDown);
    EXPECT_EQ(events[0].B, 4);
    EXPECT_EQ(events[1].Type, TScriptEvent::MouseDown);
    EXPECT_EQ(events[4].Type, TScriptEvent::Close);
}

TEST(InputScript, RefusesBadLines) {
    for (const char *bad :
         {"5 keydown 70000\n", "5 keydown 0\n", "-1 close\n", "5 mousedown 4 1 1\n", "5 wheel sideways\n",
          "5 jump\n", "5 keydown 65 9\n", "5\n",
          // overflowing numbers are refused, not cut to something in range
          "1 keydown 65 99999999999999999999\n", "1 keydown 99999999999999999999\n",
          "99999999999999999999 close\n", "1 mousemove 10 99999999999999999999\n",
          // a tick that is no number is no blank line
          "abc keydown 65\n", "x\n", "1x close\n", "+ close\n",
          // nothing may follow an event's arguments
          "1 keydown 65 1 2\n", "1 keydown 65x\n", "1 close now\n", "1 wheel up 2\n", "1 mousedown 1 2 3 4\n",
          "1 keydown\n",
          // clicks: a point, a menu picture, a text
          "1 click 10\n", "1 clickframe\n", "1 clickframe 2001\n", "1 clicktext\n", "1 waittext\n"}) {
        std::vector<TScriptEvent> events;
        std::string error;
        EXPECT_FALSE(ParseInputScript(bad, events, error)) << bad;
        EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << bad;
    }
    // The line number counts every line, blank ones and comments too.
    std::vector<TScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript("1 close\n\n# note\r\n  \t\nnot-a-tick keydown 65\n", events, error));
    EXPECT_EQ(error.rfind("line 5: ", 0), 0u) << error;
    EXPECT_TRUE(ParseInputScript("1 keydown 65 +3\r\n\t2 keyup 65 # done\r\n", events, error)) << error;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].B, 3);
}

TEST(InputScript, ClicksNameAPointAPictureOrAText) {
    std::vector<TScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript("1 click 10 20\n2 clickframe 38\n3 clicktext  Saved   Heroes \n"
                                 "4 waittext Player \\#1 # a \\# comment\n5 clicktext a\\b\\\\#c\n",
                                 events, error))
        << error;
    ASSERT_EQ(events.size(), 5u);
    // `\#` is a `#` of the text; an unescaped `#` starts a comment; other backslashes are the text's.
    EXPECT_EQ(events[3].Text, "Player #1");
    EXPECT_EQ(events[4].Text, "a\\b\\#c");
    EXPECT_EQ(events[0].Type, TScriptEvent::Click);
    EXPECT_EQ(events[0].B, 20);
    EXPECT_EQ(events[1].Type, TScriptEvent::ClickFrame);
    EXPECT_EQ(events[1].A, 38);
    EXPECT_EQ(events[2].Type, TScriptEvent::ClickText);
    EXPECT_EQ(events[2].Text, "Saved Heroes");
}

TEST(InputScript, ApplyFeedsTheHandlersWhenTheirTickComes) {
    std::vector<TScriptEvent> events;
    std::string error;
    const std::string path = ::testing::TempDir() + "script.txt";
    FILE *f = std::fopen(path.c_str(), "w");
    std::fputs("3 mousemove 40 50\n5 keydown 77\n7 click 60 70\n", f);
    std::fclose(f);
    InstallWindowHandlers();
    ASSERT_TRUE(LoadInputScript(path, error));
    ApplyInputScript(2);
    EXPECT_EQ(MouseState.X, 0);
    ApplyInputScript(4);
    EXPECT_EQ(MouseState.X, 40);
    EXPECT_EQ(LastKey, 0);
    ApplyInputScript(5);
    EXPECT_EQ(LastKey, 77);
    // A click presses at its tick and releases a tick later.
    ApplyInputScript(7);
    EXPECT_EQ(MouseState.X, 60);
    EXPECT_EQ(MouseState.Left, 1);
    ApplyInputScript(8);
    EXPECT_EQ(MouseState.Left, 0);
}

// Every mouse event of a script reaches the game through the handlers the window calls, as a person's
// does (the window's handler gives a press over a playing video to the video, which it skips).
TEST(InputScript, MouseEventsGoThroughTheWindowsHandlers) {
    const WindowEventHandlers installed = GetWindowEventHandlers();
    std::vector<std::string> calls;
    WindowEventHandlers handlers;
    handlers.MouseMove = [&](int x, int y) {
        calls.push_back("move " + std::to_string(x) + " " + std::to_string(y));
    };
    handlers.MouseButton = [&](int button, bool down, int x, int y) {
        calls.push_back("button " + std::to_string(button) + (down ? " down " : " up ") + std::to_string(x) +
                        " " + std::to_string(y));
    };
    handlers.MouseWheel = [&](int delta) { calls.push_back("wheel " + std::to_string(delta)); };
    handlers.CloseRequest = [&] { calls.push_back("close"); };
    SetWindowEventHandlers(handlers);
    const std::string path = ::testing::TempDir() + "mouse_script.txt";
    FILE *f = std::fopen(path.c_str(), "w");
    std::fputs("1 mousemove 5 6\n2 mousedown 2 7 8\n3 mouseup 2 7 8\n4 wheel up\n5 wheel down\n"
               "6 click 400 300\n9 close\n",
               f);
    std::fclose(f);
    std::string error;
    ASSERT_TRUE(LoadInputScript(path, error)) << error;
    for (int tick = 1; tick <= 9; ++tick)
        ApplyInputScript(tick);
    SetWindowEventHandlers(installed);
    EXPECT_EQ(calls, (std::vector<std::string>{"move 5 6", "button 2 down 7 8", "button 2 up 7 8",
                                               "wheel 120", "wheel -120", "move 400 300",
                                               "button 1 down 400 300", "button 1 up 400 300", "close"}));
}

// A wait holds the script until a frame shows its text, however many ticks that takes (another program
// over the network, a level played out): the lines after it keep their distance from it.
TEST(InputScript, AWaitHoldsTheLinesAfterItUntilItsTextShows) {
    std::string error;
    const std::string path = ::testing::TempDir() + "wait.txt";
    FILE *f = std::fopen(path.c_str(), "w");
    std::fputs("2 waittext Quit  Game\n2 keydown 77\n4 mousemove 40 50\n", f);
    std::fclose(f);
    InstallWindowHandlers();
    ASSERT_TRUE(LoadInputScript(path, error)) << error;
    LastKey = 0;
    MouseState.X = 0;
    for (int64_t tick = 1; tick <= 10; ++tick) {
        ApplyInputScript(tick);
        EXPECT_EQ(LastKey, 0) << tick;
        BeginDrawRecord();
        RecordDrawn(TextAt("Quit", 100, 100));
        PresentDrawRecord();
    }
    // Shown by the frame of tick 10, the text lets the script go on at tick 11.
    RecordDrawn(TextAt("Quit Game", 100, 100));
    ApplyInputScript(11);
    EXPECT_EQ(LastKey, 77);
    ApplyInputScript(12);
    EXPECT_EQ(MouseState.X, 0);
    ApplyInputScript(13);
    EXPECT_EQ(MouseState.X, 40);
    BeginDrawRecord();
    DrawRecord.Active = false;
}
// A script clicks and waits only on what a person could see and click there: an item of the frame the
// screen shows now (not one kept for a transition or covered by one), not fully transparent, on the screen
// and inside its clip, a text with all its glyph rows in view.
TEST(InputScript, ClicksAndWaitsOnlyOnWhatThePersonSees) {
    struct TCase {
        const char *name;
        TDrawnItem item;
        bool present; // the frame reaches the screen
        bool cover;   // another picture (a transition, an effect, a video) takes the screen after it
        bool shown;
    };
    TDrawnItem transparent = TextAt("Credits", 100, 100);
    transparent.A = 0;
    TDrawnItem clippedAway = TextAt("Credits", 100, 300);
    clippedAway.Clipped = true;
    clippedAway.ClipLeft = 50, clippedAway.ClipTop = 100, clippedAway.ClipRight = 400;
    clippedAway.ClipBottom = 250;
    TDrawnItem halfClipped = clippedAway;
    halfClipped.Y = 240, halfClipped.InkTop = 247, halfClipped.InkBottom = 263;
    TDrawnItem insideClip = clippedAway;
    insideClip.Y = 200, insideClip.InkTop = 207, insideClip.InkBottom = 223;
    const TCase cases[] = {
        {"a text in view", TextAt("Credits", 100, 100), true, false, true},
        {"a frame kept for a transition", TextAt("Credits", 100, 100), false, false, false},
        {"a frame covered by a transition", TextAt("Credits", 100, 100), true, true, false},
        {"a fully transparent text", transparent, true, false, false},
        {"a text below the bottom edge", TextAt("Credits", 100, 600), true, false, false},
        {"a text with its glyphs cut by the bottom edge", TextAt("Credits", 100, 590), true, false, false},
        {"a text above the top edge", TextAt("Credits", 100, -30), true, false, false},
        {"a text right of the screen", TextAt("Credits", 820, 100), true, false, false},
        {"a text outside its clip", clippedAway, true, false, false},
        {"a text cut by its clip", halfClipped, true, false, false},
        {"a text inside its clip", insideClip, true, false, true},
        {"a picture in view", MenuPictureAt(3, 300, 200), true, false, true},
        {"a picture below the screen", MenuPictureAt(3, 300, 620), true, false, false},
        {"a picture of a kept frame", MenuPictureAt(3, 300, 200), false, false, false},
    };
    // A text is waited for, then clicked; a picture is clicked.
    const std::string textScript = ::testing::TempDir() + "shown_text.txt";
    const std::string pictureScript = ::testing::TempDir() + "shown_picture.txt";
    WriteScript(textScript, "1 waittext Credits\n1 clicktext Credits\n");
    WriteScript(pictureScript, "1 clickframe 3\n");
    InstallWindowHandlers();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const bool text = c.item.Kind == TDrawnItem::KindText;
        ASSERT_TRUE(LoadInputScript(text ? textScript : pictureScript, error)) << error;
        BeginDrawRecord();
        RecordDrawn(c.item);
        if (c.present)
            PresentDrawRecord();
        if (c.cover)
            CoverDrawRecord();
        MouseState.X = MouseState.Y = -1;
        ApplyInputScript(1);
        for (int64_t tick = 2; tick <= 5; ++tick)
            ApplyInputScript(tick);
        if (c.shown) {
            // The wait lets the script go on at once, and the click lands on the item.
            EXPECT_EQ(InputScriptMisses(), 0);
            int x = 0, y = 0;
            ItemClickPoint(c.item, x, y);
            EXPECT_EQ(MouseState.X, x);
            EXPECT_EQ(MouseState.Y, y);
        } else {
            // A wait holds (nothing after it happens, however long); a click is a miss.
            EXPECT_EQ(InputScriptMisses(), text ? 0 : 1);
            EXPECT_EQ(MouseState.X, -1);
        }
        ApplyInputScript(100); // the release of a click
    }
    BeginDrawRecord();
    DrawRecord.Active = false;
}

// A click on an item the frame drew but a person cannot see is a miss, however the item was found.
TEST(InputScript, AClickOnADrawnItemThatIsNotShownIsAMiss) {
    const std::string path = ::testing::TempDir() + "unseen.txt";
    WriteScript(path, "1 clicktext Game Design\n2 clickframe 3\n3 clicktext Back\n");
    InstallWindowHandlers();
    std::string error;
    ASSERT_TRUE(LoadInputScript(path, error)) << error;
    BeginDrawRecord();
    RecordDrawn(TextAt("Game Design", 370, 604));
    RecordDrawn(MenuPictureAt(3, 300, 200));
    RecordDrawn(TextAt("Back", 100, 100));
    PresentDrawRecord();
    MouseState.X = MouseState.Y = -1;
    ApplyInputScript(1);
    EXPECT_EQ(InputScriptMisses(), 1);
    EXPECT_EQ(MouseState.X, -1);
    // The next frame is kept for a transition: the picture it drew cannot be clicked yet.
    BeginDrawRecord();
    RecordDrawn(MenuPictureAt(3, 300, 200));
    ApplyInputScript(2);
    EXPECT_EQ(InputScriptMisses(), 2);
    EXPECT_EQ(MouseState.X, -1);
    BeginDrawRecord();
    RecordDrawn(TextAt("Back", 100, 100));
    PresentDrawRecord();
    ApplyInputScript(3);
    EXPECT_EQ(InputScriptMisses(), 2);
    EXPECT_EQ(MouseState.X, 130);
    ApplyInputScript(4);
    BeginDrawRecord();
    DrawRecord.Active = false;
}
// Shown at the screen's edges and at its box's: the screen is 800 x 600 pixels from 0, and a box (like
// the glyphs it cuts) ends before its right and bottom edge.
TEST(InputScript, TheShownRuleAtItsEdges) {
    const auto picture = [](int x, int y) {
        TDrawnItem item = MenuPictureAt(3, 0, 0);
        item.W = item.H = 2;
        item.X = static_cast<float>(x - 1), item.Y = static_cast<float>(y - 1);
        return item;
    };
    // A text at (100, 100) in a box from (50, 100) to (400, 250): its glyph rows and click point moved.
    const auto boxed = [](int inkTop, int inkBottom, int clickX) {
        TDrawnItem item = TextAt("Credits", 100, 100);
        item.Clipped = true;
        item.ClipLeft = 50, item.ClipTop = 100, item.ClipRight = 400, item.ClipBottom = 250;
        item.InkTop = static_cast<int16_t>(inkTop), item.InkBottom = static_cast<int16_t>(inkBottom);
        item.Hoverable = true;
        item.HoverLeft = item.HoverRight = static_cast<int16_t>(clickX);
        item.HoverTop = item.HoverBottom = 150;
        return item;
    };
    const auto inked = [](int inkTop, int inkBottom) {
        TDrawnItem item = TextAt("Credits", 100, 300);
        item.InkTop = static_cast<int16_t>(inkTop), item.InkBottom = static_cast<int16_t>(inkBottom);
        return item;
    };
    const struct {
        const char *name;
        TDrawnItem item;
        const char *reason; // nullptr: shown
    } cases[] = {
        {"clicked at the first column", picture(0, 300), nullptr},
        {"clicked at the last column", picture(799, 300), nullptr},
        {"clicked at x = 800", picture(800, 300), "it lies outside the screen"},
        {"clicked at x = -1", picture(-1, 300), "it lies outside the screen"},
        {"clicked at the last row", picture(400, 599), nullptr},
        {"clicked at y = 600", picture(400, 600), "it lies outside the screen"},
        {"clicked at its box's last column", boxed(120, 140, 399), nullptr},
        {"clicked at its box's right edge", boxed(120, 140, 400), "it lies outside its box"},
        {"clicked at its box's left edge", boxed(120, 140, 50), nullptr},
        {"clicked left of its box", boxed(120, 140, 49), "it lies outside its box"},
        {"ink down to its box's bottom edge", boxed(120, 250, 200), nullptr},
        {"ink a row past its box's bottom edge", boxed(120, 251, 200), "its text is cut by its box"},
        {"ink from its box's top edge", boxed(100, 140, 200), nullptr},
        {"ink from a row above its box", boxed(99, 140, 200), "its text is cut by its box"},
        {"ink down to the screen's bottom edge", inked(580, 600), nullptr},
        {"ink a row past the screen's bottom edge", inked(580, 601), "its text is cut by the screen's edge"},
        {"ink from the screen's top edge", inked(0, 20), nullptr},
        {"ink from a row above the screen", inked(-1, 20), "its text is cut by the screen's edge"},
    };
    PresentDrawRecord();
    for (const auto &c : cases) {
        const char *reason = ItemNotShownReason(c.item);
        EXPECT_STREQ(reason, c.reason) << c.name;
    }
    BeginDrawRecord();
}

// A script's clicks go to the window's handlers in the window's pixels: where the 1024 x 768 split screen
// shows the menus' 800 x 600 layout stretched over the window (the in-game menu, the results), the item's
// point is stretched too, so that the click lands on the item the frame drew there; the same click
// everywhere else is not scaled.
TEST(InputScript, AClickLandsOnItsItemWhereverTheMenusAreStretched) {
    const struct {
        const char *name;
        bool split1024;
        int16_t width, height;
        bool inGameMenu, inMenu;
        uint16_t menuState;
        bool stretched;
    } cases[] = {
        {"the menus", true, 800, 600, false, true, msMainMenu, false},
        {"the in-game menu of the 800 x 600 split screen", false, 800, 600, true, false, msGameOptions,
         false},
        {"the in-game menu of the 1024 x 768 split screen", true, 1024, 768, true, false, msGameOptions,
         true},
        {"its quit question", true, 1024, 768, true, false, msQuitGameConfirm, true},
        {"the results of the 1024 x 768 split screen", true, 1024, 768, false, true, msMatchResults, true},
    };
    const std::string path = ::testing::TempDir() + "stretched.txt";
    WriteScript(path, "1 clickframe 35\n3 clicktext Quit Game & Jump To Main Menu\n");
    TDrawnItem quit = TextAt("Quit Game & Jump To Main Menu", 500, 540);
    quit.W = 220;
    quit.Hoverable = true;
    quit.HoverLeft = 500, quit.HoverTop = 547, quit.HoverRight = 720, quit.HoverBottom = 562;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NetGame = SplitScreen = 1;
        GameConfig.Split1024 = c.split1024 ? 1 : 0;
        ScreenWidth = c.width, ScreenHeight = c.height;
        InGameMenu = c.inGameMenu ? 1 : 0;
        InMenu = c.inMenu ? 1 : 0;
        MenuState = c.menuState;
        InstallWindowHandlers();
        const WindowEventHandlers game = GetWindowEventHandlers();
        WindowEventHandlers spy = game;
        std::vector<std::pair<int, int>> pressedAt;
        spy.MouseButton = [&](int button, bool down, int x, int y) {
            if (down)
                pressedAt.emplace_back(x, y);
            game.MouseButton(button, down, x, y);
        };
        SetWindowEventHandlers(spy);
        std::string error;
        ASSERT_TRUE(LoadInputScript(path, error)) << error;
        BeginDrawRecord();
        RecordDrawn(ButtonAt(35, 597, 486));
        RecordDrawn(quit);
        PresentDrawRecord();
        for (int64_t tick = 1; tick <= 4; ++tick) {
            ApplyInputScript(tick);
            if (tick % 2 == 0)
                continue;
            const TDrawnItem &item = tick == 1 ? DrawRecord.Items[0] : DrawRecord.Items[1];
            int x = 0, y = 0;
            ItemClickPoint(item, x, y);
            EXPECT_EQ(MouseState.X, x) << "tick " << tick;
            EXPECT_EQ(MouseState.Y, y) << "tick " << tick;
            ASSERT_EQ(pressedAt.size(), static_cast<size_t>(tick / 2 + 1));
            const auto [windowX, windowY] = pressedAt.back();
            const int scaledX = c.stretched ? x * c.width / 800 : x,
                      scaledY = c.stretched ? y * c.height / 600 : y;
            EXPECT_NEAR(windowX, scaledX, 1) << "tick " << tick;
            EXPECT_NEAR(windowY, scaledY, 1) << "tick " << tick;
        }
        EXPECT_EQ(InputScriptMisses(), 0);
    }
    BeginDrawRecord();
    DrawRecord.Active = false;
}

// A click counts only when it lands on the item its line names: one that another item drawn over it
// would take (a question's button over the screen's) is a miss, and nothing is pressed.
TEST(InputScript, AClickThatAnotherItemWouldTakeIsAMiss) {
    const std::string path = ::testing::TempDir() + "covered.txt";
    WriteScript(path, "1 clickframe 35\n3 clickframe 38\n");
    InstallWindowHandlers();
    std::string error;
    ASSERT_TRUE(LoadInputScript(path, error)) << error;
    BeginDrawRecord();
    RecordDrawn(ButtonAt(35, 597, 486));
    // The question's Yes, drawn after the screen's button and over its middle.
    RecordDrawn(ButtonAt(38, 600, 480));
    PresentDrawRecord();
    MouseState.X = MouseState.Y = -1;
    ApplyInputScript(1);
    EXPECT_EQ(InputScriptMisses(), 1);
    EXPECT_EQ(MouseState.X, -1);
    EXPECT_EQ(MouseState.Left, 0);
    ApplyInputScript(2);
    ApplyInputScript(3);
    EXPECT_EQ(InputScriptMisses(), 1);
    EXPECT_EQ(MouseState.X, 600);
    EXPECT_EQ(MouseState.Left, 1);
    ApplyInputScript(4);
    // Window handlers that put the press elsewhere (scaling it once more): the click is pressed, and
    // counted as a miss.
    const WindowEventHandlers game = GetWindowEventHandlers();
    WindowEventHandlers scaling = game;
    scaling.MouseButton = [&](int button, bool down, int x, int y) {
        game.MouseButton(button, down, x * 800 / 1024, y * 600 / 768);
    };
    SetWindowEventHandlers(scaling);
    WriteScript(path, "1 clickframe 38\n");
    ASSERT_TRUE(LoadInputScript(path, error)) << error;
    ApplyInputScript(1);
    SetWindowEventHandlers(game);
    EXPECT_EQ(InputScriptMisses(), 1);
    EXPECT_EQ(MouseState.Left, 1);
    ApplyInputScript(2);
    BeginDrawRecord();
    DrawRecord.Active = false;
}
} // namespace
