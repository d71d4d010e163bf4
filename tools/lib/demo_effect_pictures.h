// The pictures of the demo data's screen effects: the two logos of the logo screens ("Logos") and the
// tunnel of the end-of-level effect ("BH_Eff", repeated across the tunnel's walls).
#pragma once

#include <string>

#include "tools/lib/graphics_writers.h"

constexpr int DemoLogoCount = 2;
// Both logos fit between the mask's wavy top and bottom rows when centred as the logo screens centre them.
constexpr int DemoLogoWidth = 480;
constexpr int DemoLogoHeight = 100;

// Frame `index` of "Logos" or "BH_Eff"; false for other sets.
bool DemoEffectPicture(const std::string &setFile, int index, TFc3FrameData &frame);
// The tunnel picture, drawn over its whole texture.
bool IsTunnelPicture(const std::string &frameName);
