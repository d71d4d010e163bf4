// The pictures of the hero items in the demo effects set: bomb flames (frames 0..7) and fuses (25..44),
// the teleport's marks (46 entrance, 47 exit) and base (71), the magnet's ring (49) and the magnet (70),
// the fire animation (53..62) and the fire trap's plate (63).
#pragma once

#include <string>

#include "tools/lib/graphics_writers.h"

// The effects set holds frames 0..71.
constexpr int DemoEffectsFrameCount = 72;

bool IsDemoHeroItemFrame(const std::string &setFile, int index);
TFc3FrameData DemoHeroItemFrame(int index);
