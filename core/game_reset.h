// The whole shared state of a game's run put back as a fresh process has it: the flags of the main loop
// and the menus, the players, the map and everything on it, the menus' scene, the beasts and the walk
// graph with its switches, the lights, the sounds' bookkeeping (with the sound files said to be missing or
// damaged), the network session's state and the input. What the process loaded or opened once and keeps
// (the data paks, graphics and textures, the sound device and its catalogue, the window and GL, the video
// player, the timers) and the tables computed once from constants (directions, the ease curve, the heroes'
// speeds) stay as they are.
//
// Tests run many cases in one process: each starts from this state (tests/support/game_state_test.h).
#pragma once

void ResetGameState();

// What the process loaded for drawing dropped as well, as a fresh process has none of it: every graphics
// set with its frames and palettes, the font's glyph map, the menu textures' kept pixels, the frame kept
// for screenshots and the texture list. Their textures are deleted while a GL context is current, else only
// forgotten (they went with their context): a frame loaded in one context never binds a name of the next.
void ReleaseLoadedGraphics();
