// The options screen's own state: the three sliders being dragged.
#pragma once

#include <cstdint>
#include <string>

extern uint8_t SoundVolumeDrag;
extern uint8_t MusicVolumeDrag;
extern uint8_t GammaDrag;

// Said under the devices when the chosen one needs the joystick and none is attached (the rows show the
// keyboard-only keys the player then plays with).
inline constexpr const char *NoJoystickText = "No joystick: keyboard keys below";
// Said under the binding rows while a row waits for its key: the row's label without its colon.
std::string KeyWaitText(const std::string &Label);

// The main menu opens the options with no slider held and no binding waiting.
void OpenOptionsScreen();
