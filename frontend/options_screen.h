// The options screen's own state: the three sliders being dragged.
#pragma once

#include <cstdint>

extern uint8_t SoundVolumeDrag;
extern uint8_t MusicVolumeDrag;
extern uint8_t GammaDrag;

// The main menu opens the options with no slider held and no binding waiting.
void OpenOptionsScreen();
