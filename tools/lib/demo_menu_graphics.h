// The demo data's menu pictures: the menu set (buttons with their captions, titles, arrows, slider, panel
// texture, the portrait slot), the game-history icons, the hero portraits of the hero screens and the
// pointer.
#pragma once

#include <string>

#include "tools/lib/graphics_writers.h"

// Frame `index` of one of the menu sets "Menu", "Menu_GH", "Menu_Heroes"; false for other sets.
bool DemoMenuFrame(const std::string &setFile, int index, TFc3FrameData &frame);
// The menu frames that lie alone on a page of their own exact size (no ring): the panel texture, which the
// panels sample across their whole extent, and the portrait slot, whose page the portraits are copied into.
bool IsOwnPageMenuFrame(const std::string &frameName);
// The menus' pointer (frame 0 of "xCursors"): an arrow with its tip on the anchor.
TFc3FrameData DemoMenuPointer(const std::string &frameName);

// Frame counts of the menu sets.
constexpr int DemoMenuFrameCount = 47;
constexpr int DemoMenuIconFrameCount = 17;
constexpr int DemoPortraitCount = 7;
// Where a portrait lies on its canvas: drawn at (370, -72) on the hero screens it fills the hero panel's
// upper part; it fits the portrait slot's 256 x 512 page.
constexpr int DemoPortraitLeft = 125, DemoPortraitTop = 140, DemoPortraitSize = 200;
