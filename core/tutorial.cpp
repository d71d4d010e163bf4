#include "core/tutorial.h"

int32_t TutorialStep = 0;
uint8_t TutorialWaiting = 1;
uint8_t TutorialEnterPressed = 0;
