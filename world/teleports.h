// Teleports laid by heroes in two steps: the exit first, then the entrance. 90 steps after the entrance
// is laid the teleport arms and carries the first other player who steps onto the entrance to the exit;
// then it is gone. Others see it only while it is laid and glows, unless their vision boost runs.
#pragma once

#include <cstdint>
#include <span>

// A teleport event as a client receives it: floor x 16 + owner x 2 + entrance, the packed position.
constexpr size_t TeleportEventSize = 4;
// A removal: entrance floor x 16 + exit floor, the packed entrance and exit, the owner.
constexpr size_t TeleportRemovedEventSize = 8;
// Frames of the effects set: the base of both ends, and the marks of the entrance and the exit.
constexpr int TeleportBaseFrame = 71, TeleportEntranceFrame = 46, TeleportExitFrame = 47;

// Lays the exit of a new teleport of Owner (Second 0) or the entrance of its newest teleport still
// waiting for one (Second 1). False only when the tutorial refuses the entrance.
bool AddTeleport(int16_t X, int16_t Y, int16_t Height, int16_t Floor, int16_t Owner, uint8_t Second);
// Teleport events on a network client; events too short or naming a player or floor the game does not
// have are ignored, and so are new exits beyond the client's bound.
void AddTeleportNet(std::span<const uint8_t> Event);
void RemoveTeleportNet(std::span<const uint8_t> Event);
// Removes teleport Index (the later ones move down); nothing for an index out of range.
void RemoveTeleport(int16_t Index);
// The delays, glows and pulse of every teleport, and arming. Once per tick.
void TickTeleports();
// Carries a player near an armed teleport's entrance to its exit (host and single play, each step).
void UseTeleports();
// Carries a player through teleport Index; the teleport is used up.
void TeleportPlayer(int16_t Player, int16_t Index);
// The teleports of the current floor, as the view's player sees them.
void DrawTeleports(int16_t ViewPlayer);
void DrawTeleport(int16_t Index, int16_t ViewPlayer);
// The rim alphas of a teleport end for a viewer: nine slots, slot 0 unused by the drawing.
void TeleportRimAlphas(int16_t Delay, int16_t Glow, bool SeesAlways, int32_t (&Alphas)[9]);
