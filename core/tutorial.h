// The tutorial: a guided first game on the tutorial map. One hero (player 0) walks a fixed course while
// the game shows one instruction at a time, waits for the Continue button (or Enter), watches where the
// hero stands and what it does, and draws pulsing stars that point at the panel or at places on the map.
// It is a step machine over TutorialStep, run once per drawn frame by the single-view status panel; game
// routines elsewhere move it on through TutorialSetStep when the hero does what a step asks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The current step: 0 .. 6, 10 .. 41 and 110 have behaviour; the course runs 0 -> 6, 10 -> 34, 110,
// 35 -> 41.
extern int32_t TutorialStep;
// While set the hero's controls are not read, it has no use target and the pointer is the plain one.
extern uint8_t TutorialWaiting;
// Enter was pressed while the tutorial waited; the Continue button of the current step consumes it.
extern uint8_t TutorialEnterPressed;
// The measure of the special-skill lesson: uses of the skill, or steps during which it was on.
extern int32_t SpecialPracticeTime;
// The hero started a turbo in the turbo lesson.
extern uint8_t TurboUsed;
// Hero items laid in the current item lesson.
extern int32_t ItemUseCount;
// Weapon kills of the opponent in the combat lesson.
extern int32_t TutorialKillCount;
// The doors of the second key were locked again.
extern uint8_t DoorsRelocked;

// One pulsing star. Age is also its rotation in degrees.
struct TTutorialMarker {
    int32_t Age = 0;      // game steps since it showed
    int32_t Delay = 0;    // game steps still to wait before it shows
    int32_t Duration = 0; // game steps it lives after its delay
    int32_t FadeIn = 1;   // max(Duration div 3, 1)
    int32_t X = 0, Y = 0; // screen pixels, or map units for a map marker
    int32_t RadiusX = 0, RadiusY = 0;
    int32_t MaxAlpha = 0; // 0..255
    uint8_t MapSpace = 0; // the centre is a map position that follows the view
};
extern std::vector<TTutorialMarker> TutorialMarkers;
extern int32_t TutorialMarkerCount;

// The tutorial runs: TutorialMode outside a network game.
bool InTutorial();
// Clears the tutorial; the menu calls it whenever it starts a game.
void TutorialReset();
// Starts it, right after TutorialReset, when the game is the tutorial map.
void TutorialStart();
// Goes to a step and performs the step's entry actions.
void TutorialSetStep(int32_t Step);
// The special skill may be used: always outside the tutorial, in it from step 15 on.
bool TutorialSpecialAllowed();
// Hero-item slot 0..5 may be used: always outside the tutorial, in it from step 17 + Slot on.
bool TutorialItemAllowed(int32_t Slot);

// Once per drawn frame, from the status panel: runs the current step, then ages and draws the markers.
void TutorialFrame();
void TutorialOverlay();

// Appends a marker: centre, width and height, steps before it shows and steps it lives, brightest alpha.
void AddTutorialMarker(int32_t X, int32_t Y, int32_t Width, int32_t Height, int32_t Delay, int32_t Duration,
                       int32_t MaxAlpha, bool MapSpace);
// Ages the markers by FrameTicks and removes those whose time is up.
void UpdateTutorialMarkers();
// The alpha of a marker at its age: fading in over its first third, then out.
int32_t TutorialMarkerAlpha(const TTutorialMarker &m);

// Draws an instruction cut into lines no wider than MaxWidth, each centred on X, the first at Y.
void TutorialWrapText(const std::string &Text, int32_t X, int32_t Y, int32_t MaxWidth);
// The lines TutorialWrapText draws.
std::vector<std::string> TutorialWrapLines(const std::string &Text, int32_t MaxWidth);
// Draws the Continue button; true when the player continued (the step is then NextStep).
bool TutorialContinueButton(int32_t NextStep, bool WaitAfter);

// Stops the hero where it stands and makes the tutorial wait.
void TutorialStopPlayer();
// Walks the hero to (X, Y) on its floor, its pointer on (PointerX, PointerY).
void TutorialWalkTo(int32_t X, int32_t Y, int32_t PointerX, int32_t PointerY);
// The hero is on Floor inside X1..X2, Y1..Y2 (edges inside).
bool TutorialPlayerInRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Floor);
// Some magnet and some teleport's first position both lie inside the trap's kill box.
bool TrapHoldsHeroObject(int16_t Trap);
// The special-skill lesson is done, by the hero's class.
bool SpecialPracticeDone();

// The instruction the current step shows ("" for none), for the first player's input device.
std::string TutorialText(int32_t Step);
// Where a step lays out its instruction: centred on X, the first line at Y, lines at most Width wide, and
// whether the Continue button (the panel TutorialButtonRect) is drawn under it.
struct TTutorialTextPlace {
    int32_t X = 0, Y = 0, Width = 0;
    bool Button = false;
};
TTutorialTextPlace TutorialTextPlace(int32_t Step);
constexpr int32_t TutorialButtonRect[4] = {280, 471, 440, 495};
