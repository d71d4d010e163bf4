// The tutorial: a guided first game on the tutorial map, a step machine over TutorialStep.
#pragma once

#include <cstdint>

// The current step of the tutorial course, 0..110.
extern int32_t TutorialStep;
// While set the hero's controls are not read.
extern uint8_t TutorialWaiting;
extern uint8_t TutorialEnterPressed;
// The measure of the special-skill lesson.
extern int32_t SpecialPracticeTime;
// The hero started a turbo in the turbo lesson.
extern uint8_t TurboUsed;
extern int32_t ItemUseCount;
extern int32_t TutorialKillCount;
extern uint8_t DoorsRelocked;

// The tutorial runs: TutorialMode outside a network game.
bool InTutorial();
// Clears the tutorial; the menu calls it whenever it starts a game.
void TutorialReset();
// Starts it, right after TutorialReset, when the game is the tutorial map.
void TutorialStart();
// Goes to a step and performs the step's entry actions.
void TutorialSetStep(int32_t Step);
// The trap's kill box holds a magnet and a teleport (the lesson of switching a trap on them).
bool TrapHoldsHeroObject(int32_t Trap);
// The special skill may be used: always outside the tutorial, in it from step 15 on.
bool TutorialSpecialAllowed();
// Hero-item slot 0..5 may be used: always outside the tutorial, in it from step 17 + Slot on.
bool TutorialItemAllowed(int32_t Slot);
// Once per drawn frame, from the status panel: runs the current step, then ages and draws the markers.
void TutorialFrame();
void TutorialOverlay();
