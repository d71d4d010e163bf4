// The base heights of the objects standing on a map with ground heights.
#pragma once

// After loading a map that carries heights: every placed frame's Lift from the ground under it.
void InitObjectHeights();
