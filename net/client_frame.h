// The client's side of the server frames: a received frame is checked whole, then applied section by
// section to the client's copy of the world (its own players, the players, objects and beasts in view,
// every event newer than the last of its kind), and the client runs its own game frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The sequence number of the last own-player entry applied, the frame sizes of the last 30 frames
// applied and the largest frame seen once past the first few.
extern int32_t LastFrameSequence;
extern int32_t FrameSizeRing[30];
extern int32_t FrameSizeRingIndex;
extern int32_t MaxFrameSize;
// The last serial applied of the panel flashes of slots 0 and 1, for the first and the second local
// player: each slot keeps its own, so that slot 1's flash written after slot 0's newer one still shows.
extern uint8_t LastPanelSerials[2][2];
// The last own-player entry number found too far from the last one applied, and how many such frames
// came in a row, each going on from the one before (0: none since the last frame applied). A run of them
// shows where the host's count is.
extern uint32_t StraySequence;
extern uint8_t StrayRun;

// Clears the sequence, the largest frame and the panel serials (with the other per-game flags).
void ResetClientFrameState();
// One message from the host: a server frame is applied; other ids are not the frame's.
void ClientHandleMessage(const uint8_t *Data, size_t Size);
// Applies a server frame (byte 0 is 160). A frame that does not read whole is dropped before any of it
// is applied; a frame older than the last one applied stops at its first own-player entry, and so does
// a frame numbered more than 100 entries away from it either way, unless it is the third of such frames
// in a row, each going on from the one before: then the count goes there. So two frames numbered far
// off, ahead or behind, cost those frames alone, and a client moved off the host's count comes back.
void ApplyServerFrame(std::span<const uint8_t> Frame);
// A serial New is newer than Last, with wrap-around at 256.
bool IsNewerFrame(uint8_t New, uint8_t Last);

// Before a frame is applied: the previous values are kept, the lights, the beast lists and the
// containers' open states start again.
void ClientPrepareFrame();
void SaveLastValues();
void ClearContainerStates();
// After a frame is applied: the client's own steps of the world between two frames.
void ClientGameFrame();
// The first local player's view size from the viewport and its zoom.
void UpdateLocalViewSize();
// The sounds of what changed with the frame: steps, hero states, containers and doors.
void PlayClientStateSounds();
void PlayStepSounds(int16_t Player);
