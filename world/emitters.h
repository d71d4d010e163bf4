// The map's emitters: fire jets (kinds 60, 61, 62: down, right, left; dust puffs in the forest) and
// the rock world's launchers (710..713: up, down, left, right). Each counts steps through its cycle and
// fires when the count passes 0: a jet burns for a while, a launcher shoots a flying object.
#pragma once

#include <algorithm>
#include <cstdint>

#include "data/map_data.h"
#include "world/map_object_types.h"

struct TPlacedFrame;

extern TEmitter Emitters[EmitterTableSize]; // count: EmitterCount (data/map_data.h)

// The emitters of the loaded map: EmitterCount, as far as the table holds them.
inline int32_t EmittersInMap() {
    return static_cast<int32_t>(std::min<uint32_t>(EmitterCount, EmitterTableSize));
}

// Once after the emitters are loaded: the flame rectangles, each emitter's cycle counter and on flag.
void InitEmitters();
// The fixed flame rectangle of every jet, by world and kind.
void InitEmitterRects();
// At level set-up: the area each emitter covers, from the map objects of the cells carrying its id.
void BindEmitterCells();
// The placed frame carries the link identifier Id.
bool PlacedFrameHasLink(const TPlacedFrame &Frame, uint16_t Id);

// Updates every emitter (once per step).
void TickEmitters();
// One step of one emitter; on a network client at most ClientSteps steps per host frame, without
// launches or burns.
void SetEmitterState(int16_t Emitter);
// The firing sound of an emitter. BurnTime plays no part.
void ActivateEmitterNet(int16_t Emitter, int16_t BurnTime);
// A network client's copy of a burn value the host sent (0..15 of the burn length); a higher burn time
// than the emitter's own is a firing. An index the map does not have is ignored.
void SetEmitterBurnNet(int16_t Emitter, uint8_t Value);

// The player stands in the emitter's flame as it burns now.
bool PlayerInFlame(int16_t Player, int16_t Emitter);
// Who a burn is credited to, and its kill-notice cause: the player who switched the jet on, the owner of
// the magnet holding the victim, of the teleport that brought it, its last pusher, else the victim.
void ChooseFlameAttacker(int16_t Emitter, int16_t Victim, int32_t &Attacker, uint8_t &Cause);
// Host or alone: every player in a burning flame loses mana.
void BurnPlayersInFlame(int16_t Emitter);
// The emitter is on, on that floor, and its whole flame area holds the point (computer players).
bool EmitterCovers(uint16_t Floor, int32_t X, int32_t Y, int16_t Emitter);
// The lowest emitter that covers the point.
bool FindEmitterAt(uint16_t Floor, int32_t X, int32_t Y, uint16_t &Emitter);

// Sets the intensity of each emitter's static light on the current floor from its burn timer; called
// after the static lights' flicker is applied.
void ApplyEmitterLights();
// The flame of one emitter (a draw-list node).
void DrawEmitters(int16_t Emitter);
