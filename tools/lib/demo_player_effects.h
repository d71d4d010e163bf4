// Pictures of the effects set for what heroes leave behind: the Stone Golem's stones and their shadow,
// the Knight's spark and ring, and the footprints of the seven heroes.
#pragma once

#include <string>

#include "tools/lib/graphics_writers.h"

bool IsDemoPlayerEffectFrame(const std::string &setFile, int index);
TFc3FrameData DemoPlayerEffectFrame(int index);
