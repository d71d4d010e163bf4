// Playing a demo level in a test: the game's state set as for a new single-player game on the demo data
// beside the build, with no window (GL calls do nothing).
#pragma once

#include <string>

// No GL, the window layout and the tutorial fresh, no network game, menu or chat, default settings and
// key bindings with no key held, one tick a step from time 0, the demo data's paks open, no players.
void StartDemoPlay();
// Frees the players and the map, closes the paks and points the data folder at the demo data again.
void EndDemoPlay();

// On a GL context: the program's start-up on the demo data beside the build, up to the menus (the
// start-up tick's loading, then the font and the menu pictures), with its settings file at IniPath and
// the random generator seeded with 1.
void StartDemoMenus(const std::string &IniPath);
// Closes what StartDemoMenus opened beside the window: the sound engine with its catalogue (whose sounds
// would draw from the random generator in a later test's level) and the data paks.
void EndDemoMenus();
