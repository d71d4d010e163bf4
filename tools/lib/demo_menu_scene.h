// The menus' background scene of the demo data: a small forest map, "Menu03.Mpk", of grass tiles with a
// blended path, two rivers, swaying ferns and trees, rocks and stumps, drawn with the pictures of the
// menu's map set "Menu_Map" (set 19) and its effects set "Menu_Eff" (set 18: the river's water and the
// fog).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/graphics_writers.h"

constexpr int DemoMenuMapFrameCount = 16;
constexpr int DemoMenuEffFrameCount = 8;

// The frames of "Menu_Map" and "Menu_Eff"; false for other sets.
bool DemoMenuSceneFrame(const std::string &setFile, int index, TFc3FrameData &frame);
// The effects frames drawn over their whole texture (the river's water and the fog): each lies alone on a
// page of its own size.
bool IsMenuSceneWholeTextureFrame(const std::string &frameName);
// The map file's bytes.
std::vector<uint8_t> DemoMenuSceneMap();
