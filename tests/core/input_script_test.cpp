#include "core/input.h"
#include "core/input_script.h"
#include "core/main_form.h"
#include "data/graphics_sets.h"
#include "platform/window.h"
#include "render/draw_record.h"

#include <gtest/gtest.h>

#include <string>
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
} // namespace
