// The start-up timeline, a test aid: with DUSKVORTH_STARTUP_TIMES=1 in the environment every stage of
// the start-up is printed on the terminal with the milliseconds since the program began, through the
// intro's first picture to the menus' textures, with the stage's own wall and processor time, e.g.
// "startup:   412.8 ms  +95.1 ms (cpu  +90.2 ms)  sounds". It tells where the time between opening the
// window and the intro's first picture goes.
#pragma once

// Whether the timeline is printed (read from the environment once).
bool StartupTimesOn();
// A stage has ended now. Nothing is printed once the timeline has ended.
void MarkStartupStage(const char *Stage);
// The window shows the intro's first picture now (marked once).
void MarkFirstPicture(const char *What);
// The last stage of the start-up has ended: the timeline ends with it.
void MarkStartupEnd(const char *Stage);
