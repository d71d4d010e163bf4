// The map's traps: guillotines, spears, nippers or steam, by world. Each runs a cycle of steps; in the
// strike part of it every player in its kill box dies (steam drains mana instead).
#pragma once

#include <algorithm>
#include <cstdint>

#include "world/world_types.h"

// Made by the map-object pass, one per trap frame.
extern TTrap Traps[TrapCapacity];
extern uint16_t TrapCount;
// The traps of the map: TrapCount, as far as the table holds them.
inline int32_t TrapsInMap() {
    return std::min<int32_t>(TrapCount, TrapCapacity);
}

// A switch target that matched nothing at level set-up: it drives nothing.
constexpr uint16_t UnresolvedTarget = 65535;

// At level set-up: resolves every switch target to its trap, switch or emitter and gives the traps a
// switch drives their shorter cycle.
void InitTraps();
// Ticks every trap (once per step).
void TickAllTraps();
// One step of one trap: its blame, phase and strike; on a host or alone also its kill test. A network
// client advances a trap at most ClientSteps steps per host frame and never kills.
void TickTrap(int16_t Trap);
// The kill test of one trap (host or alone).
void TrapKillTest(int16_t Trap);
// Who a death in the trap is credited to, and its kill-notice cause: the player who switched it on, the
// owner of the magnet holding the victim, of the teleport that brought it, or its last pusher; Killer
// -1 (cause 1) when nobody is.
void ChooseTrapKiller(int16_t Trap, int16_t Victim, int32_t &Killer, uint8_t &Cause);
// The strike sound of a trap beginning a cycle; StartStep is how far into it the strike already is.
void TriggerTrapNet(int16_t Trap, int16_t StartStep);
// A network client's copy of a trap phase the host sent: a phase lower than the trap's own starts a
// new cycle (its strike sounds). An index or phase outside the trap is ignored.
void SetTrapPhaseNet(int16_t Trap, int16_t Phase);
// After each host frame on a network client: every trap and emitter may advance FrameTicks steps.
void ResetClientSteps();

// Kill-box queries; floors compare exactly, edges are inside. The trap index must be below TrapCount.
bool InTrapBox(uint16_t Floor, int32_t X, int32_t Y, int16_t Trap);
// The box less two units on every side.
bool InTrapBoxInner(uint16_t Floor, int32_t X, int32_t Y, int16_t Trap);
// The box grown by Margin on every side.
bool InTrapBoxMargin(uint16_t Floor, int32_t X, int32_t Y, int16_t Trap, int16_t Margin);
// The lowest trap whose box holds the point; Trap untouched when none does.
bool FindTrapAt(uint16_t Floor, int32_t X, int32_t Y, uint16_t &Trap);
bool FindTrapAtInner(uint16_t Floor, int32_t X, int32_t Y, uint16_t &Trap);
bool FindTrapNear(uint16_t Floor, int32_t X, int32_t Y, uint16_t &Trap, int16_t Margin);
// A point within 25 units of a trap's box moves to the box's centre (a teleport or magnet laid on it).
void SnapToTrapCenter(uint8_t Floor, int16_t &X, int16_t &Y);

// The first trap on the floor at (X, Y); on a cave map the trap's own point lies 17 units above the
// given one (a trap's further parts stand 17 below it). -1 when there is none.
int16_t FindTrapByPosition(int16_t Floor, int16_t X, int16_t Y);
// The steam cloud of a rock-world trap (a draw-list node).
void DrawSteamTrap(int16_t Trap);
