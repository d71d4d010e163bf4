// The map's emitters: fire jets and launchers.
#pragma once

#include <cstdint>

#include "world/map_object_types.h"

// At level set-up: the area each emitter covers, from the map objects of the cells carrying its id.
void BindEmitterCells();

extern TEmitter Emitters[EmitterTableSize]; // count: EmitterCount (data/map_data.h)

// Once after the emitters are loaded: each emitter's cycle counter and on flag.
void InitEmitters();
// Sets the intensity of each emitter's static light on the current floor from its burn timer; called
// after the static lights' flicker is applied.
void ApplyEmitterLights();

// Updates every emitter (once per step).
void TickEmitters();
// The flame of one emitter (a draw-list node).
void DrawEmitters(int16_t Emitter);
