// The base heights and shades of the frames placed on a map with ground heights.
#pragma once

// Once after a map with heights is loaded: every placed frame of every floor gets the ground height
// under its point (ramps included) as its Lift and the vertex shade there as its State; in the forest
// the shade of trees (kinds 500 and 501) is doubled, at most 255. Leaves CurMapCells on the last floor.
void InitObjectHeights();
