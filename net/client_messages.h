// The messages a client sends its host: the join handshake, lobby readiness and chat, the loaded
// acknowledgement, pause and leave requests, and every tick the input of its one or two players; and
// the host's handling of each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/session_object.h"

// Client side: each builds its message in MsgBuffer and sends it to the host.
void ClientJoin();
void SendMapListCheck();
void SendJoinRequest();
void SendPlayerInfo();
void SendReady();
void SendChatToServer(const std::string &text);
void SendLoadedAck();
void SendClientQuit();
void SendPauseRequest();
// Once per client tick in which a server frame was applied: the local players' controls.
void SendClientInput();

// The player block of an input message: the pointer (PackedPosition), 3 bytes of control bits and, for a
// player who does not steer with the pointer, direction, speed and device.
constexpr size_t PointerBlockSize = 6;
constexpr size_t KeysBlockSize = 9;
// Names of players from the wire are cut to this.
constexpr size_t NetPlayerNameLength = 31;

// Host: handles one message a client sent. Messages from a session player without a connected record,
// from a refused client, ids a client does not send and messages too short for their layout change
// nothing.
void ServerHandleMessage(DPID fromId, const uint8_t *data, size_t size);
// Host: decodes one player block at `position` into the player's controls and advances `position`
// (9 bytes when the player steers with keys or a joystick, 6 with the pointer). False, with nothing
// changed, when the block is not all there or the player does not exist.
bool UnpackClientInput(int32_t player, const uint8_t *data, size_t size, size_t &position);
