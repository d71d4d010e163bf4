// The flying objects of the rock world's launchers.
#pragma once

#include <cstdint>

struct TFlyingObject {
    float X = 0, Y = 0;   // map position
    uint8_t Exploded = 0; // the object has burst
    uint16_t Age = 0;     // steps since the burst
    TFlyingObject *Prev = nullptr;
    TFlyingObject *Next = nullptr;
};

// The head of the flying-object list; nil when there is none. Objects exist on every floor.
extern TFlyingObject *FlyingObjects;

// At level set-up of a rock map: the flight lane of every launcher emitter.
void InitFlyingObjectLanes();
// On a host, moves the flying objects (once per step).
void TickFlyingObjects();
// One flying object (a draw-list node).
void DrawFlyingObject(const TFlyingObject *Object);
