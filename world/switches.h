// The map's wall switches.
#pragma once

#include <cstdint>

// At level set-up: applies the stored state of every switch to its targets.
void ApplySwitchStates();
// The first switch with exactly that floor, position and kind (compared as 16-bit words); -1 when
// there is none.
int16_t FindSwitchByPosition(int16_t Floor, int16_t X, int16_t Y, int16_t Kind);
// The player uses the switch at game time GameTime.
void UseSwitch(int32_t Switch, int32_t GameTime, int32_t Player);
// The sprite of a switch that is on; the terrain drawing calls it after the switch's picture.
void DrawSwitch(int16_t Switch);
