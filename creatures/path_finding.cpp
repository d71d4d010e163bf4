#include "creatures/path_finding.h"

#include <cmath>

// The walk graph is not built yet: every goal is reached straight, through no walk point.
bool FindWalkPath(int32_t X0, int32_t Y0, uint8_t, int32_t X1, int32_t Y1, uint8_t,
                  std::vector<uint16_t> &NodeList, int16_t &NodeCount, float &Length) {
    NodeList.clear();
    NodeCount = 0;
    Length = static_cast<float>(std::hypot(static_cast<double>(X1 - X0), static_cast<double>(Y1 - Y0)));
    return true;
}
