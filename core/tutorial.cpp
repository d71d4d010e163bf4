#include "core/tutorial.h"

#include "core/game_state.h"

int32_t TutorialStep = 0;
uint8_t TutorialWaiting = 1;
uint8_t TutorialEnterPressed = 0;
int32_t SpecialPracticeTime = 0;
uint8_t TurboUsed = 0;
int32_t ItemUseCount = 0;
int32_t TutorialKillCount = 0;
uint8_t DoorsRelocked = 0;

// The lesson's hero objects are not looked for yet: no trap holds them.
bool TrapHoldsHeroObject(int32_t) {
    return false;
}

bool InTutorial() {
    return TutorialMode && !NetGame;
}

void TutorialReset() {
    TutorialMode = 0;
    TutorialStep = 0;
    TutorialWaiting = 0;
    DoorsRelocked = 0;
    TutorialEnterPressed = 0;
}

void TutorialStart() {
    TutorialStep = 0;
    TutorialWaiting = 1;
    TutorialMode = 1;
    SpecialPracticeTime = 0;
    ItemUseCount = 0;
    TutorialKillCount = 0;
    TurboUsed = 0;
    DoorsRelocked = 0;
    TutorialEnterPressed = 0;
}

// The steps' entry actions are not built yet: the step only changes.
void TutorialSetStep(int32_t Step) {
    TutorialStep = Step;
}

bool TutorialSpecialAllowed() {
    return !InTutorial() || TutorialStep >= 15;
}

bool TutorialItemAllowed(int32_t Slot) {
    return !InTutorial() || TutorialStep - Slot >= 17;
}

// The steps and their markers are not built yet.
void TutorialFrame() {}
void TutorialOverlay() {}
