// Map preparation: turns a loaded map file into what play and drawing work from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The part of the map that holds ground, in map units: left, top, right, bottom. It keeps the views of
// forest maps inside the map.
extern int16_t MapUsedRect[4];

// Runs after the map file is read, with the current floor 0: per floor the frame order, shape lists,
// ground rows, map objects and walk graph, then the level set-up of the world objects. A menu scene
// gets only what drawing needs. On return the current floor is 0.
void PrepareMap(bool MenuScene);
// Sets MapUsedRect from the cells of every floor that hold ground; leaves the last floor current.
void ComputeMapUsedRect();

// When set, PrepareMap appends the name of every pass it runs, in order ("SelectFloor 2" for a
// floor), so the order can be checked.
extern std::vector<std::string> *PrepareMapLog;
