// The demo data's status panel art: the single-view and split-screen panel pieces placed where the panel
// draws them, the mana bottle's gauge parts and bubbles, the spell slots and their highlights, the boost
// icons, the key icons with the Skull Key indicator, and the heroes' portraits.
#pragma once

#include <string>

#include "tools/lib/graphics_writers.h"

// Frame `index` of one of the panel sets ("Game_Menu_Single", "Game_Menu_Split", "MapKeys",
// "Game_Menu_Xixty"); false for any other set.
bool DemoPanelFrame(const std::string &setFile, int index, TFc3FrameData &frame);
