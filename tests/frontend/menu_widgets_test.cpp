// The menu widgets: the glowing picture button and its hit box, the text editors and their key tables,
// the address and digit checks, and the results scroll bar.
#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "core/input.h"
#include "core/settings.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_widgets.h"
#include "frontend/texts.h"
#include "platform/gl.h"
#include "render/draw_record.h"
#include "render/font_text.h"
#include "tests/support/game_state_test.h"
#include "tests/support/menu_driver.h"

namespace {

class MenuWidgets : public GameStateTest {
protected:
    void SetUp() override {
        FillGlTableWithNoOps(gl);
        DrawWithoutContext = true;
        DrawRecord.Active = true;
        InstallMenuFixtureFrames(); // frame 0 is 300 x 40, frames 37 and 38 are 110 x 40
        FrameTicks = 1;
        MouseState = TMouseState{};
        LastKey = 0;
        ShiftState = 0;
    }

    // One frame of a row button at (400, 300): its result and what it drew.
    bool Frame(int x, int y, uint8_t left = 0, uint8_t pressed = 0, uint8_t released = 0) {
        MouseState.PrevX = MouseState.X;
        MouseState.PrevY = MouseState.Y;
        MouseState.X = static_cast<int16_t>(x);
        MouseState.Y = static_cast<int16_t>(y);
        MouseState.Left = left;
        MouseState.LeftPressed = pressed;
        MouseState.LeftReleased = released;
        BeginDrawRecord();
        return MenuButton(0, 400, 300, MenuRowStep, MenuGlowFloor, MenuPressedZoom, MenuHoverZoom);
    }
    const TDrawnItem &Drawn() const { return DrawRecord.Items.back(); }
};

} // namespace

TEST_F(MenuWidgets, AButtonFadesToItsFloorAndGlowsBack) {
    ResetMenuGlow();
    int steps = 0;
    while (MenuGlow[0] > MenuGlowFloor && steps < 100) {
        Frame(0, 0);
        ++steps;
    }
    EXPECT_EQ(steps, 23);
    EXPECT_EQ(Drawn().A, MenuGlowFloor);
    EXPECT_FLOAT_EQ(Drawn().Zoom, 1.0f);
    for (int i = 0; i < 23; ++i)
        Frame(400, 320);
    EXPECT_EQ(MenuGlow[0], 255);
    EXPECT_EQ(Drawn().A, 255);
    EXPECT_FLOAT_EQ(Drawn().Zoom, MenuHoverZoom);
    Frame(400, 320, 1);
    EXPECT_FLOAT_EQ(Drawn().Zoom, MenuPressedZoom);
    // The picture is centred on x 400 with its top at 300, grown about its centre.
    EXPECT_NEAR(Drawn().X + Drawn().W / 2, 400.0f, 0.01f);
}

TEST_F(MenuWidgets, AButtonClicksOnAReleaseInsideItsBox) {
    // The box of a 300-wide button at (400, 300) with hit height 45: x 250..550, y 303..344, inclusive.
    const struct {
        int X, Y;
        bool Clicks;
    } cases[] = {{250, 303, true},  {550, 344, true},  {249, 320, false}, {551, 320, false},
                 {400, 302, false}, {400, 345, false}, {400, 320, true}};
    for (const auto &c : cases) {
        EXPECT_EQ(Frame(c.X, c.Y, 0, 0, 1), c.Clicks) << c.X << "," << c.Y;
        EXPECT_FALSE(Frame(c.X, c.Y, 1, 1, 0)) << "a press alone clicks nothing";
    }
    const TDrawnItem &item = Drawn();
    EXPECT_TRUE(item.Hoverable);
    EXPECT_EQ(item.HoverLeft, 250);
    EXPECT_EQ(item.HoverBottom, 344);
}

TEST_F(MenuWidgets, TwoButtonsOfOnePictureGlowTogether) {
    ResetMenuGlow();
    for (int i = 0; i < 30; ++i) {
        Frame(0, 0);
        MenuButton(0, 400, 500, MenuRowStep, MenuGlowFloor, MenuPressedZoom, MenuHoverZoom);
    }
    ASSERT_EQ(MenuGlow[0], MenuGlowFloor);
    // Hovering the lower one lights both.
    MouseState.X = 400;
    MouseState.Y = 520;
    MenuButton(0, 400, 500, MenuRowStep, MenuGlowFloor, MenuPressedZoom, MenuHoverZoom);
    EXPECT_EQ(MenuGlow[0], MenuGlowFloor + 6);
}

TEST_F(MenuWidgets, KeysTypeTheirCharacters) {
    const struct {
        uint16_t Key;
        uint8_t Shift;
        char Expected;
    } cases[] = {{'A', 0, 'a'}, {'A', 1, 'A'}, {'0', 0, '0'}, {'0', 1, ')'}, {'9', 1, '('}, {'1', 1, '!'},
                 {32, 1, ' '},  {36, 0, '7'},  {12, 1, '5'},  {45, 0, '0'},  {186, 0, ';'}, {186, 1, ':'},
                 {189, 1, '_'}, {190, 0, '.'}, {191, 1, '?'}, {219, 0, '['}, {219, 1, '~'}, {221, 1, '~'},
                 {220, 1, '|'}, {222, 1, '"'}, {192, 0, '~'}, {13, 0, '~'},  {112, 0, '~'}};
    for (const auto &c : cases) {
        ShiftState = c.Shift;
        EXPECT_EQ(KeyToChar(c.Key), c.Expected) << c.Key << " shift " << int(c.Shift);
    }
}

TEST_F(MenuWidgets, EditorsTakeTheirCharactersWithinTheirLimits) {
    enum TEditor { Line, Digits, PlayerLimit, Chat, GameName, FileName };
    const struct {
        TEditor Editor;
        const char *Before;
        uint16_t Key;
        uint8_t Shift;
        const char *After;
        bool KeyLeft; // LastKey still holds the key afterwards
    } cases[] = {
        {Line, "ab", 'C', 1, "abC", false},
        {Line, "ab", 8, 0, "a", false},
        {Line, "", 8, 0, "", true},
        {Line, "ab", 13, 0, "ab", true},
        {Digits, "1", '7', 0, "17", false},
        {Digits, "1", 'A', 0, "1", true},
        {PlayerLimit, "", '5', 0, "5", false},
        {PlayerLimit, "", '8', 0, "", true},
        {PlayerLimit, "", '1', 0, "", true},
        {PlayerLimit, "3", '4', 0, "3", true},
        {Chat, "hi", 'X', 0, "hix", true},
        {Chat, "hi", 8, 0, "h", true},
        {GameName, "Game", 189, 0, "Game-", true},
        {GameName, "Game", 190, 0, "Game.", true},
        {GameName, "Game", '1', 1, "Game", true},
        {GameName, "Gam", 'E', 1, "GamE", true},
        {GameName, "Game1", 'X', 0, "Game1", true}, // five characters at most
        {FileName, "list", 190, 0, "list", true},
        {FileName, "list", 191, 0, "list", true},
        {FileName, "list", 189, 1, "list_", true},
        {FileName, "", 8, 0, "", true},
    };
    for (const auto &c : cases) {
        std::string s = c.Before;
        LastKey = c.Key;
        ShiftState = c.Shift;
        switch (c.Editor) {
        case Line:
            EditLine(s, 200);
            break;
        case Digits:
            EditDigits(s, 200);
            break;
        case PlayerLimit:
            EditPlayerLimit(s);
            break;
        case Chat:
            EditChatLine(s, "Nia: ", 300);
            break;
        case GameName:
            EditGameName(s, 5);
            break;
        case FileName:
            EditFileName(s, 200);
            break;
        }
        EXPECT_EQ(s, c.After) << c.Before << " + " << c.Key;
        EXPECT_EQ(LastKey != 0, c.KeyLeft) << c.Before << " + " << c.Key;
    }
}

TEST_F(MenuWidgets, LineEditorsStopAtTheirWidth) {
    std::string s;
    for (int i = 0; i < 100; ++i) {
        LastKey = 'W';
        EditLine(s, 120);
    }
    EXPECT_LE(TextWidth(s), 120);
    EXPECT_GT(TextWidth(s + "w"), 120);
    std::string chat;
    for (int i = 0; i < 100; ++i) {
        LastKey = 'W';
        EditChatLine(chat, "Nia: ", 120);
    }
    EXPECT_LE(TextWidth("Nia: " + chat), 120);
    EXPECT_GT(TextWidth("Nia: " + chat + "w"), 120);
}

// A box stops at the first letter that does not fit: a narrower one typed after it is not taken (the text
// would miss a letter in its middle) until a letter is deleted or the text is changed otherwise (a line
// sent empties the box). The same in every editor measured in pixels.
TEST_F(MenuWidgets, EditorsStopAtTheFirstLetterThatDoesNotFit) {
    enum TEditor { Line, Digits, Chat, FileName };
    for (const TEditor editor : {Line, Digits, Chat, FileName}) {
        SCOPED_TRACE(editor);
        const std::string prefix = editor == Chat ? "Nia: " : "";
        // A wide and a narrow key the box takes, and a width with room for four of the wide one and the
        // narrow one but not for a fifth wide one.
        const std::string keys = editor == Digits ? "0123456789" : "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        uint16_t wide = 0, narrow = 0;
        int16_t width = 0;
        for (char w : keys)
            for (char n : keys) {
                LastKey = 0;
                const char wc = KeyToChar(static_cast<uint16_t>(w)), nc = KeyToChar(static_cast<uint16_t>(n));
                const auto room = static_cast<int16_t>(TextWidth(prefix + std::string(4, wc) + nc));
                if (TextWidth(prefix + std::string(5, wc)) > room && wide == 0) {
                    wide = static_cast<uint16_t>(w), narrow = static_cast<uint16_t>(n);
                    width = room;
                }
            }
        ASSERT_NE(wide, 0) << "the font has a wide and a narrow key";
        const char wideChar = KeyToChar(wide), narrowChar = KeyToChar(narrow);
        std::string s;
        const auto type = [&](uint16_t key) {
            LastKey = key;
            switch (editor) {
            case Line:
                EditLine(s, width);
                break;
            case Digits:
                EditDigits(s, width);
                break;
            case Chat:
                EditChatLine(s, prefix, width);
                break;
            case FileName:
                EditFileName(s, width);
                break;
            }
            LastKey = 0;
        };
        for (int i = 0; i < 5; ++i)
            type(wide);
        EXPECT_EQ(s, std::string(4, wideChar));
        type(narrow);
        type(narrow);
        EXPECT_EQ(s, std::string(4, wideChar)) << "a letter after one that did not fit";
        type(8);
        type(narrow);
        EXPECT_EQ(s, std::string(3, wideChar) + narrowChar) << "after a letter was deleted";
        // Full again, then emptied by its screen (a chat line sent) and typed anew: the same text is no
        // full box, and the narrow letter fits after it.
        type(8);
        type(wide);
        type(wide);
        ASSERT_EQ(s, std::string(4, wideChar));
        s.clear();
        for (int i = 0; i < 4; ++i)
            type(wide);
        type(narrow);
        EXPECT_EQ(s, std::string(4, wideChar) + narrowChar) << "typed again after the box was emptied";
    }
}

TEST_F(MenuWidgets, AddressesAndDigitsAreChecked) {
    const struct {
        const char *Text;
        bool Ip, Digits;
    } cases[] = {{"127.0.0.1", true, false},
                 {"127.1", false, false},
                 {"255.255.255.255", false, false},
                 {"", false, false},
                 {"300.1.1.1", false, false},
                 {"2350", false, true},
                 {"23a", false, false},
                 {"0", false, true},
                 {"1.2.3.4.5", false, false},
                 {"192.168.010.1", false, false},
                 {"0x7f.0.0.1", false, false},
                 // No computer is reached at "this network", a multicast group or a reserved address.
                 {"0.0.0.0", false, false},
                 {"224.0.0.1", false, false},
                 {"223.255.255.255", true, false},
                 {"1.0.0.0", true, false},
                 {"192.168.10.1", true, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(IsValidIP(c.Text), c.Ip) << c.Text;
        EXPECT_EQ(IsAllDigits(c.Text), c.Digits) << c.Text;
    }
}

TEST_F(MenuWidgets, TheScrollThumbIsDraggedWithinTheTrack) {
    DrawResultsScrollBar(0);
    EXPECT_TRUE(DrawRecord.Items.empty());
    // Total 550: the thumb is 275 wide and starts at 210 with the table unscrolled.
    MenuAnimTarget = 0;
    MouseState.X = 300;
    MouseState.Y = 410;
    MouseState.LeftPressed = 1;
    DrawResultsScrollBar(550);
    ASSERT_EQ(ResultsScrollDragging, 1);
    EXPECT_EQ(ResultsScrollGrab, 90);
    MouseState.LeftPressed = 0;
    for (int x : {2000, -2000}) {
        MouseState.X = static_cast<int16_t>(x);
        DrawResultsScrollBar(550);
        EXPECT_EQ(MenuAnimTarget, x > 0 ? 550 : 0);
        EXPECT_FLOAT_EQ(MenuAnimValue, MenuAnimTarget);
    }
    // The release that ends the drag is taken by the bar.
    MouseState.LeftReleased = 1;
    DrawResultsScrollBar(550);
    EXPECT_EQ(ResultsScrollDragging, 0);
    EXPECT_EQ(MouseState.LeftReleased, 0);
}

TEST_F(MenuWidgets, TheHeroPanelSlidesOpenOnAClickAndStaysShutOnTheMapBrowser) {
    const auto top = [] {
        for (const TDrawnItem &i : DrawRecord.Items)
            if (i.Kind == TDrawnItem::KindPanel)
                return static_cast<int>(i.Y);
        return -1;
    };
    const auto frame = [&](uint16_t state, int x, int y, uint8_t released) {
        MenuState = state;
        MouseState.X = static_cast<int16_t>(x);
        MouseState.Y = static_cast<int16_t>(y);
        MouseState.LeftReleased = released;
        BeginDrawRecord();
        HeroInfoPanel(0);
    };
    InitEaseTable();
    P1Type = 4;
    HeroInfoToggle = 0;
    HeroPanelState1 = 0;
    HeroPanelState2 = 120;
    frame(msLobby, 600, 500, 0);
    EXPECT_EQ(top(), 430) << "shut, the panel's top edge is at 430";
    EXPECT_NE(FindDrawnText(HeroNamesUpper[4]), nullptr);
    frame(msLobby, 600, 500, 1);
    EXPECT_EQ(HeroInfoToggle, 1);
    EXPECT_EQ(TextFocus, 0);
    for (int i = 0; i < 45; ++i)
        frame(msLobby, 0, 0, 0);
    EXPECT_EQ(HeroPanelState1, 40);
    EXPECT_EQ(top(), 60) << "open, at 60";
    EXPECT_EQ(HeroPanelState2, 255) << "held open, its text is bright";
    // On the map browser the panel neither reacts nor stays open.
    frame(msMapBrowser, 600, 500, 1);
    EXPECT_EQ(HeroInfoToggle, 1);
    for (int i = 0; i < 45; ++i)
        frame(msMapBrowser, 600, 500, 0);
    EXPECT_EQ(HeroPanelState1, 0);
    EXPECT_EQ(HeroPanelState2, 120);
}
