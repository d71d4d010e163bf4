// The flying objects of the rock world's launchers: each flies straight up, down, left or right at 4
// units a step until it strikes a player, a wall or the map's edge, then bursts. Objects exist on every
// floor; their walls are those of floor 0.
#pragma once

#include <cstdint>

struct TFlyingObject {
    uint16_t Emitter = 0; // the launcher
    float X = 0, Y = 0;   // map position
    float DX = 0, DY = 0; // unit direction of flight
    uint16_t Kind = 0;    // the launcher's kind, 710..713
    uint16_t Frame = 0;   // flight animation, 0..FlyingFrameCount-1
    TFlyingObject *Prev = nullptr;
    TFlyingObject *Next = nullptr;
    uint8_t Exploded = 0; // the object has burst
    uint16_t Age = 0;     // steps since the burst
    uint16_t Serial = 0;  // the same on the host and its clients
    int32_t Sound = -1;   // the object's sound, -1 none
    uint8_t Seen = 0;     // network client: it has lived through one client frame
};

constexpr int16_t FlyingFrameCount = 30;
constexpr int16_t FlyingBurstSteps = 25;

// The head of the flying-object list (new objects go to the head); nil when there is none.
extern TFlyingObject *FlyingObjects;
// The serial of the last launch on the host.
extern uint8_t FlyingObjectSerial;

// Host: a launch at (X, Y) flying in the kind's direction.
void LaunchFlyingObject(int16_t X, int16_t Y, uint16_t Kind, uint16_t Emitter);
// On a host, moves the flying objects (once per step).
void TickFlyingObjects();
// Host: the first player the object's next point strikes loses mana and is knocked along the flight.
bool HitPlayerWithFlyingObject(uint16_t Kind, int16_t Emitter, float X, float Y);
// Who a hit is credited to: the victim's last pusher, the player who switched the launcher on, else
// the victim itself.
int32_t FlyingObjectAttacker(int16_t Emitter, int16_t Victim);
// A wall of floor 0 (or far off the map) stops the object at (X, Y).
bool FlyingObjectBlocked(uint16_t Kind, float X, float Y);
// Stops the object's sound, unlinks and frees it; Cursor moves to the next object.
void RemoveFlyingObject(TFlyingObject *&Cursor);
// Frees the whole list.
void FreeFlyingObjects();
// Network client, rock world: advances every object FrameTicks steps (once per client frame).
void TickFlyingObjectsClient();
// One client step of the object at Cursor: walls only. Cursor moves on when the object is removed.
void StepFlyingObjectClient(TFlyingObject *&Cursor, bool LastStep);
// Network client: a launch the host reported, already Steps steps on its way. A serial still in use,
// an emitter the map does not have or one that is no launcher is ignored.
void LaunchFlyingObjectNet(uint8_t Serial, uint16_t Emitter, int32_t Steps);
bool FlyingObjectExists(uint8_t Serial);
// Network client: the host's hit report; the object bursts at (X, Y).
void ExplodeFlyingObjectNet(uint8_t Serial, int16_t X, int16_t Y);
// At level set-up of a rock map: the flight lane of every launcher emitter (its flame rectangle).
void InitFlyingObjectLanes();
// One flying object (a draw-list node).
void DrawFlyingObject(const TFlyingObject *Object);
