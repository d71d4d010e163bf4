#pragma once

#include <cstdint>

// The current step of the tutorial course, 0..110.
extern int32_t TutorialStep;
extern uint8_t TutorialWaiting;
extern uint8_t TutorialEnterPressed;
