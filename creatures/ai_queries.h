// What the computer players ask of the world.
#pragma once

#include <cstdint>

// The point (X, Y) raised by Z lies in the view box of Player (on its floor), widened by Margin.
bool HitsPlayerBox(int32_t Player, int32_t Floor, int32_t X, int32_t Y, int32_t Z, int32_t Margin);
