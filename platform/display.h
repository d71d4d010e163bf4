// Display modes and the screen saver. Mode changes may be refused (virtual or Wayland displays):
// callers treat a refusal as "stay in a window".
#pragma once

#include <cstdint>
#include <vector>

struct TDisplayMode {
    int32_t Width = 0, Height = 0, BitsPerPixel = 0, RefreshRate = 0;
};

// Every mode of the primary display.
std::vector<TDisplayMode> ListDisplayModes();
// Puts the game window full screen in this mode; false (and the window back as it was) when the
// display refuses or gives another size.
bool SetFullScreenMode(const TDisplayMode &mode);
// Leaves full screen and gives the window its normal size again.
void RestoreDesktopMode(int32_t width, int32_t height);

bool ScreenSaverEnabled();
void SetScreenSaverEnabled(bool enabled);
