// Path finding over the walk-point graph.
#pragma once

#include <cstdint>
#include <vector>

// A walk path from (X0, Y0) on Floor0 to (X1, Y1) on Floor1: the walk points to pass, last first, their
// count and the path's length.
bool FindWalkPath(int32_t X0, int32_t Y0, uint8_t Floor0, int32_t X1, int32_t Y1, uint8_t Floor1,
                  std::vector<uint16_t> &NodeList, int16_t &NodeCount, float &Length);
