// Playing a demo level in a test: the game's state set as for a new single-player game on the demo data
// beside the build, with no window (GL calls do nothing).
#pragma once

// No GL, the window layout and the tutorial fresh, no network game, menu or chat, default settings and
// key bindings with no key held, one tick a step from time 0, the demo data's paks open, no players.
void StartDemoPlay();
// Frees the players and the map, closes the paks and points the data folder at the demo data again.
void EndDemoPlay();
