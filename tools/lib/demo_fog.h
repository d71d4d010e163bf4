// The fog pictures of the demo effects set: the forest's mist and the rocks' clouds, 256 x 256 and
// seamless, since the fog layers repeat them every 8 cells.
#pragma once

#include <string>

#include "tools/lib/graphics_writers.h"

// Frames 13 and 65 (forest mist), 15, 68 and 69 (rocks clouds) of "Effects". The two slot frames, 13 and
// 15, carry the names by which the atlases give a fog picture a page of its own.
bool IsDemoFogFrame(const std::string &setFile, int index);
TFc3FrameData DemoFogFrame(int index);
// A forest mist picture of the same kind under another name; the seed varies its waves.
TFc3FrameData DemoMistFrame(const std::string &name, int seed);
