// The map's wall switches. A master switch owns a list of targets (traps, fire jets, launchers and
// slave switches); a slave mirrors its master, and using either flips the master.
#pragma once

#include <cstdint>

// At level set-up (after InitTraps): every master's stored state goes to its targets.
void ApplySwitchStates();
// A player uses a switch in the step of game time UseTime (host or alone).
void UseSwitch(int16_t Switch, int32_t UseTime, int16_t Player);
// A network client's copy of a use the host reported: the switch takes State, and the traps and fire
// jets it drives catch up the steps since UseTime. A switch the map does not have is ignored.
void UseSwitchNet(uint16_t Switch, uint8_t State, int32_t UseTime);
// A plain state change the host reported: byte = switch index x 2 + state. Targets are not touched.
void SetSwitchNet(uint8_t Event);
// The first switch with exactly that floor, position and kind (compared as 16-bit words); -1 when
// there is none.
int16_t FindSwitchByPosition(int16_t Floor, int16_t X, int16_t Y, int16_t Kind);
// The sprite of a switch that is on; the terrain drawing calls it after the switch's picture.
void DrawSwitch(int16_t Switch);
