// The shape lists of the cells: every frame's walkable, non-walkable and sight-blocking quads, height
// quads and area quads, placed on the map and copied into every cell their box touches, so that the
// walk, sight and height tests scan one cell.
#pragma once

// On the current floor, for the frames in their file order (before the cells are sorted).
void BuildCellShapeLists();
