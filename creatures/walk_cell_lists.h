// The per-cell lists of walk points that a visibility query from a cell tests (TMapCell::
// VisibleWalkPoints). A cell's list leaves out only walk points that no point of the cell can see, and
// keeps the rest in index order, so a query over the list answers exactly as a query over all walk
// points. The map tools store the lists in the map file; the game reads them from there.
#pragma once

#include <cstdint>

// Builds every cell's list from the loaded, prepared map (walk graph built, doors locked) and sets
// MapHasCellLists. A walk point is left out of a cell's list when one edge of a block quad that never
// leaves the map (a door's quad can) stops every straight walk from the cell to the point, with room to
// spare for the rounding of the crossing rule and the cell walk. Points on other floors are kept.
void BuildCellWalkPointLists();
