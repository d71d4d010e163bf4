// The host's event queues: what changes in the game is queued for the clients and sent with the next
// server frame. Every writer does nothing unless this computer hosts a network game.
#pragma once

#include <cstdint>

struct TFlyingObject;

// A player used switch Switch at game time UseTime, for every client; queued before the switch changes.
// The index travels as a word: a map holds up to 301 switches.
void QueueSwitchUse(uint16_t Switch, int32_t UseTime);
// A launcher shot Object (its serial, its emitter and the steps it has flown), for every client.
void QueueFlyingObject(const TFlyingObject *Object);
// The flying object Serial hit a player at (X, Y), for every client.
void QueueFlyingObjectHit(uint8_t Serial, int16_t X, int16_t Y);
