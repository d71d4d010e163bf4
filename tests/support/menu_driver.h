// Drives the menus as a person does: the window's handlers take the mouse and the keys, and each tick is
// a tick of the real main loop on a fixed 10-ms step. Every frame's drawing is recorded, so a step can
// click an item by its text or its picture wherever the screen placed it. Without a GL context the GL
// table is filled with no-ops and the menus draw into the record only.
#pragma once

#include <cstdint>
#include <string>

struct TDrawnItem;

class TMenuDriver {
public:
    TMenuDriver();
    ~TMenuDriver();
    TMenuDriver(const TMenuDriver &) = delete;
    TMenuDriver &operator=(const TMenuDriver &) = delete;

    void Ticks(int n = 1);
    void Move(int x, int y);
    // Press and release of the left button at the point, a tick after the press and two after the
    // release, so that the last frame shows where the click led.
    void Click(int x, int y);
    // Clicks the item of the last frame showing the text, or menu-set frame Frame; false when the last
    // frame did not show it.
    bool ClickText(const std::string &text);
    bool ClickFrame(int frame);
    // The same with the right button.
    bool RightClickText(const std::string &text);
    // A key pressed and released, a tick after the press and two after the release.
    void Key(uint16_t code, uint8_t shift = 0);

    // The program asked the main form to close.
    bool Closed() const;

private:
    bool ClickItem(const TDrawnItem *item);
};

// A menu frame that draws and runs the screens but carries out nothing they ask of the frame's end: the
// requests to start a game and to switch the colour depth are counted and dropped. Tests put it in
// TickCalls.MenuFrame to see a start with what it would load, without a level.
struct TMenuRequests {
    int GameStarts = 0;
    int DepthSwitches = 0;
};
extern TMenuRequests MenuRequests;
void MenuFrameWithoutRequests();

// Menu-set frames of button sizes and a fixture font, enough for the screens to lay themselves out.
void InstallMenuFixtureFrames();
