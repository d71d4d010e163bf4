// What the host's server frames show each client.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "creatures/beast_net.h"

// The beast lies on player A's floor inside A's view widened by 300 units for a snake, 100 for a
// ghost and 30 for any other beast (its y lowered by the ground height there); failing that, the
// same for player B when B is a player. A snake's position is first set to its head.
bool IsBeastInView(int32_t Beast, int32_t PlayerA, int32_t PlayerB);

// The beasts of one server frame: plain beasts, ghosts and snakes, in this order.
struct TBeastFrameEntries {
    std::vector<TBeastNetEntry> Beasts;
    std::vector<TGhostNetEntry> Ghosts;
    std::vector<TSnakeNetEntry> Snakes;
};
// Host: the entries of the beasts a client's players A and B (-1 none) can see. Motes are never sent.
void WriteBeastEntries(int32_t PlayerA, int32_t PlayerB, TBeastFrameEntries &Entries);
// Client: rebuilds its beast list from a frame's entries.
void ApplyBeastEntries(const TBeastFrameEntries &Entries);

struct tServer_Connection;

// The views a client's frame is built for: the client's first player and its second (-1 none). Each
// test is true for a thing in the view rectangle of one of them, on its floor, widened by a margin.
bool IsPlayerInView(int32_t First, int32_t Second, int32_t Player);
bool IsTrapInView(int32_t Trap, int32_t First, int32_t Second);
bool IsEmitterInView(int32_t Emitter, int32_t First, int32_t Second);
bool IsDoorInView(int32_t Door, int32_t First, int32_t Second);
bool IsContainerInView(int32_t Container, int32_t First, int32_t Second);
bool IsCastBeastInView(int32_t Floor, int32_t X, int32_t Y, int32_t First, int32_t Second);

// Host, after every game step: builds and sends each connected client its frame. True when it ran
// (a host of a network game with a session).
bool ServerSendFrames(bool LevelStart);
// Builds the client's frame; Guaranteed is set when the frame starts a level, ends it or carries the
// pause. The frame is in BuiltFrame() until the next one is built.
void BuildServerFrame(int16_t Client, bool LevelStart, bool &Guaranteed);
std::span<const uint8_t> BuiltFrame();
// Sends the built frame to the client at once, or adds it to the client's bundle.
void SendOrBundleFrame(int16_t Client, bool Guaranteed);
// A bundle of the client's waiting frames: 160 + n, the n sizes, the frames. Adding a frame fails when
// the bundle holds 10 or the frame is too large for a bundle.
std::vector<uint8_t> NetBundle(const tServer_Connection &Client);
bool AddToBundle(tServer_Connection &Client, std::span<const uint8_t> Frame);
// Frames sent per second (SendFPS) from the steps between the last 20 sends.
void CountSendRate();
// The largest message the session carries: a level-over frame is cut to it.
constexpr size_t FrameMessageLimit = 65536;
// Frames built since the start (the debug loss counts them).
extern uint32_t FramesBuilt;
