// The main loop: one tick of the idle timer, and the game clock that turns real time into 10-ms steps.
#pragma once

#include <cstdint>

#include "platform/idle_loop.h"

// The main form's idle timer. Disabled until the main form has been created.
extern IdleTimer Timer1;

extern int64_t PerfFrequency;
extern int64_t ClockNowMs;
extern int64_t ClockPrevMs;
extern int32_t ClockRemainder;
extern int32_t StepsSinceFrame;
extern int32_t FpsRing[20];
extern int32_t FpsRingPos;
// Frame-rate statistics of the level, cleared by every map load.
extern int64_t FpsSum;
extern int32_t FpsSamples;
extern int32_t FPSValue;
extern int16_t StepAccumulator;
extern int16_t BlinkTicks;
extern uint8_t CursorBlink;

// One tick. Returns true when it got past the clock (ran steps), false when it only found
// less than one step elapsed or ended early: the idle loop then rests a moment.
bool Timer1Timer();
// What every tick of a timer of the game does around its body: counts the tick, feeds the input script,
// reports an exception of the body as the crash report, and quits after --exit-after ticks.
bool RunTimerTick(bool (*Body)());

void InitGameClock();
void UpdateGameClock();
void UpdateFpsStats();
// A counter reading in milliseconds, exact for any counter and frequency up to about 9 x 10^15 per second.
int64_t CounterToMs(int64_t counter, int64_t frequency);
void ReadDebugOptions();

// The clock's source of time; replaced by the fixed-step mode and by tests.
using PerfCounterSource = int64_t (*)();
extern PerfCounterSource ReadPerfCounter;
// Every reading of the clock advances exactly `steps` 10-ms steps (the --fixed-step test aid; 1 to 100,
// the most the clock counts before it takes a batch for a stall).
void UseFixedStepClock(int32_t steps = 1);

// What a tick calls of the rest of the game. The defaults are the real routines; tests replace
// entries to watch which activity a tick chose.
struct TTickCalls {
    void (*GameStartup)();
    void (*PlayVideo)(uint16_t);
    void (*CloseMainForm)();
    void (*NetworkTick)();
    void (*UpdateMusic)();
    void (*RunLogos)();
    void (*RunTransition)();
    void (*RunBhEffect)();
    void (*MenuFrame)();
    void (*GameFrame)();
    void (*Draw_Game)();
    void (*SoundFrame)(uint8_t);
    bool (*ServerSendFrames)(bool);
};
extern TTickCalls TickCalls;
void ResetTickCalls();

// Ticks run so far, and a limit after which the game quits normally (the --exit-after test aid; 0 = none).
extern int64_t TickCount;
extern int64_t ExitAfterTicks;
// The shortest a tick may take in real time, in milliseconds; a shorter one waits out the rest (the
// --tick-ms test aid, which keeps a fixed-step game in its level for a least time; 0 = none).
extern int32_t MinTickMs;
// Input comes from a script, fed before each tick (the --input-script test aid).
extern bool ScriptedInput;
// Called once, at the end of the game step in which a level was first found over (the
// --exit-at-level-end test aid); none by default.
extern void (*LevelEndAid)();
