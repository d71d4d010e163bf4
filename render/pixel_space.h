// Whether the current 2-D space maps one unit to one window pixel, with pixel borders at whole units.
#pragma once

// True when the current projection and modelview, with the viewport, take (x, y) to the window point
// (Ox +- x, Oy +- y) with whole Ox and Oy; false when they scale, shear, rotate, shift by part of a pixel
// or project, or the state cannot be read.
bool SpaceIsPixelExact();
