#include "world/switches.h"

#include <algorithm>

#include "core/err_sites.h"
#include "data/map_data.h"

// The switches' targets are still to come: the stored states stay as loaded, and a use changes
// nothing.
void ApplySwitchStates() {}
void UseSwitch(int32_t, int32_t, int32_t) {}

int16_t FindSwitchByPosition(int16_t Floor, int16_t X, int16_t Y, int16_t Kind) {
    SetErrSite(2673);
    const uint32_t count = std::min<uint32_t>(SwitchCount, SwitchCapacity);
    for (uint32_t i = 0; i < count; ++i) {
        const TSwitch &s = Switches[i];
        if (s.Floor == static_cast<uint16_t>(Floor) && s.X == static_cast<uint16_t>(X) &&
            s.Y == static_cast<uint16_t>(Y) && s.Kind == static_cast<uint16_t>(Kind))
            return static_cast<int16_t>(i);
    }
    return -1;
}

// The switches' own sprites are not drawn yet.
void DrawSwitch(int16_t) {}
