// The demo data's graphics: every graphics set the game loads at start-up (heroes, their shadows and
// palettes, menus, panel, font, cursors, effects), drawn procedurally and stored in the paks.
#pragma once

#include <string>

struct DemoPakContents;

// Appends the graphics files to the paks. False when a frame could not be encoded.
bool AddDemoGraphics(DemoPakContents &paks);

// The stored name of frame `index` of a true-colour demo set (`setFile` without extension), for
// example "effects_007.ppq" for ("Effects", 7). Maps and atlas lists name demo frames this way.
std::string DemoFrameName(const std::string &setFile, int index);
// The number of frames the demo data gives a true-colour start-up set (0 for an unknown name).
int DemoFrameCount(const std::string &setFile);
