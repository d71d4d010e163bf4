#include "core/input.h"
#include "core/input_script.h"
#include "core/main_form.h"
#include "platform/window.h"
#include "render/draw_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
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
    ASSERT_TRUE(
        ParseInputScript("1 click 10 20\n2 clickframe 38\n3 clicktext  Saved   Heroes \n", events, error))
        << error;
    ASSERT_EQ(events.size(), 3u);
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
        TDrawnItem item;
        item.Kind = TDrawnItem::KindText;
        item.Text = "Quit";
        RecordDrawn(item);
    }
    // Shown by the frame of tick 10, the text lets the script go on at tick 11.
    TDrawnItem shown;
    shown.Kind = TDrawnItem::KindText;
    shown.Text = "Quit Game";
    RecordDrawn(shown);
    ApplyInputScript(11);
    EXPECT_EQ(LastKey, 77);
    ApplyInputScript(12);
    EXPECT_EQ(MouseState.X, 0);
    ApplyInputScript(13);
    EXPECT_EQ(MouseState.X, 40);
    BeginDrawRecord();
    DrawRecord.Active = false;
}
} // namespace
