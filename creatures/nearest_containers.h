// Per quarter of every map cell, all containers ordered by walk distance, for the computer players:
// the lists the map file's AI cache carries, or, when it carries none that fit the level's
// containers, built from the walk graph by the same definition, each the first time it is asked for
// (building every quarter of a large level at once takes seconds).
#pragma once

#include <cstdint>
#include <vector>

#include "data/map_types.h"

// The list of the quarter cell that holds (X, Y) on the floor, built now when the level's lists are
// built on demand and this one is not yet; nullptr for a point off the map or a cell without lists. Entries
// whose ContainerIndex is not a container of the level are to be skipped.
const std::vector<TNearestContainer> *NearestContainerList(int32_t Floor, int32_t X, int32_t Y);

// Keeps the lists read from the map file when every one of them holds each container of the level
// exactly once; otherwise builds them. Built lists cover the cells that have walk quads: a quarter's
// reference point is its corner + (16, 16) when a walk from there reaches the first start point, else
// the first corner + (a, b) (a outer, b inner, 0..31) that does; each container's distance is the
// shortest found walk from that point to one of its approach points (truncated; -1 unreachable), and
// the list is sorted by distance with the unreachable ones last, equal ones in index order.
// A list built on demand follows the walk links open when it is built (locked doors shut them).
void BuildNearestContainerLists();

// The lists are settled for the level being played when its first computer player thinks (the file's
// kept, or every list cleared to be built on demand): map preparation (also run on maps nobody plays,
// and under fuzz input) only marks them as not settled yet.
void ForgetNearestContainerLists();
void EnsureNearestContainerLists();
