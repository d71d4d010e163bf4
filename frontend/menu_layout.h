// The layout and behaviour constants every menu screen shares (the 800 x 600 menu space, y downwards).
#pragma once

#include <cstdint>

// Menu-button rows: their vertical distance (also a button's hit height) and the first row's y.
constexpr int16_t MenuRowStep = 45;
constexpr int16_t MenuFirstRowY = 300;
// The colour of all interface text.
constexpr uint8_t MenuTextR = 230, MenuTextG = 180, MenuTextB = 120;
// The lowest glow of a menu button, and the alpha of dimmed texts and inactive labels.
constexpr int16_t MenuGlowFloor = 120;
constexpr uint8_t MenuDimAlpha = 120;
// A button's scale while the left button is held on it, and when fully lit.
constexpr float MenuPressedZoom = 0.98f;
constexpr float MenuHoverZoom = 1.02f;
// Frequency percentages of the button sounds: pressed, and released over (chosen once per menu frame).
constexpr int32_t MenuPressPitch = 80;
extern int32_t MenuClickPitch;
