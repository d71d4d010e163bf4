// Whether the current 2-D space maps one unit to one window pixel, with pixel borders at whole units.
#pragma once

#include <cstdint>

// The space read from the GL state (projection, modelview and viewport): the unit point (x, y) lands on
// the window point (Ox + Sx * x, Oy + Sy * y), Sx and Sy each 1 or -1.
struct TPixelSpace {
    int32_t Ox = 0, Oy = 0, Sx = 1, Sy = 1;
};

// True when the current projection and modelview, with the viewport, take (x, y) to the window point
// (Ox +- x, Oy +- y) with whole Ox and Oy (then Space holds them); false when they scale, shear, rotate,
// shift by part of a pixel or project, or the state cannot be read.
bool SpaceIsPixelExact(TPixelSpace &Space);
