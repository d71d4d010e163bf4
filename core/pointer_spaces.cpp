#include "core/pointer_spaces.h"

#include "core/game_state.h"
#include "core/settings.h"
#include "core/window_layout.h"
#include "frontend/menu.h"

#include <algorithm>

namespace {
constexpr int MenuWidth = 800, MenuHeight = 600;
constexpr int SplitWidth = 1024, SplitHeight = 768;

// v of a space `from` units wide in one `to` units wide, rounded toward zero.
int Scale(int v, int from, int to) {
    return static_cast<int>(static_cast<int64_t>(v) * to / std::max(from, 1));
}

// The first v (from 0 outwards) of a space `from` wide that Scale takes to `w` of one `to` wide.
int Unscale(int w, int from, int to) {
    const int64_t far = std::max(to, 1) - 1;
    const int64_t v = (static_cast<int64_t>(w < 0 ? -w : w) * from + far) / std::max(to, 1);
    return static_cast<int>(w < 0 ? -v : v);
}
} // namespace

bool SplitScreenIs1024() {
    return NetGame && SplitScreen && GameConfig.Split1024;
}

bool PointerInStretchedMenu() {
    return SplitScreenIs1024() && ((InGameMenu && !InMenu) || (InMenu && MenuState == msMatchResults));
}

void WindowToMenu(int &x, int &y) {
    x = Scale(x, ScreenWidth, MenuWidth);
    y = Scale(y, ScreenHeight, MenuHeight);
}

void MenuToWindow(int &x, int &y) {
    x = Unscale(x, ScreenWidth, MenuWidth);
    y = Unscale(y, ScreenHeight, MenuHeight);
}

void WindowToPointer(int &x, int &y) {
    if (PointerInStretchedMenu())
        WindowToMenu(x, y);
}

void PointerToWindow(int &x, int &y) {
    if (PointerInStretchedMenu())
        MenuToWindow(x, y);
}

void WindowToSplit(int32_t &x, int32_t &y) {
    x = Scale(x, ScreenWidth, SplitWidth);
    y = Scale(y, ScreenHeight, SplitHeight);
}
