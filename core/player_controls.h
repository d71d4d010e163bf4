// Player controls: this computer's keys, mouse and stick go into each local player's control block,
// and every human player's control block turns into its intentions each tick: press edges, facing,
// where to walk, which container or switch to use, the zoom keys.
#pragma once

#include <cstdint>

#include "core/player_types.h"

// The order of CtrlKeys.
enum TCtrlKey : int {
    CtrlUp = 0,
    CtrlDown,
    CtrlLeft,
    CtrlRight,
    CtrlSpecial,
    CtrlFight,
    CtrlSwitch,
    CtrlLookUp,
    CtrlT1, // .. T6 = CtrlT1 + 5
    CtrlZoomIn = 14,
    CtrlZoomOut,
    CtrlZoomDef,
    CtrlWheelZoomIn,
    CtrlWheelZoomOut,
    // The last: a client's pause request, which the host reads from the client's input; this computer's
    // own keys never set it.
    CtrlPause,
};
static_assert(CtrlPause + 1 == sizeof(TPlayerRec::CtrlKeys));
// A full-speed control.
constexpr int32_t FullSpeed = 1000;
// DoPlayerActions' argument for all human players, the local ones read first.
constexpr uint16_t AllPlayers = 65535;
constexpr uint16_t LookUpMax = 15;

// Copies this computer's input into the player's control block (not while the tutorial waits).
void ReadPlayerControls(int32_t Player);
// The direction (degrees, 0 up, 90 right) and speed of the four direction keys.
void KeyDirection(const TPlayerRec &p, int32_t &Direction, int32_t &Speed);
// AllPlayers: every human player, reading the local players' controls first; any other value: only
// the human players of client computers.
void DoPlayerActions(uint16_t Which);
void UpdateMousePointer(int32_t Player);
void UpdateLookUpLevelP1();
void UpdateLookUpLevelP2();
// A negative index does nothing.
void ClearActionEdges(int32_t Player);
// The buttons, the keys Up .. Switch and the speed.
void ClearPlayerControls(int32_t Player);
