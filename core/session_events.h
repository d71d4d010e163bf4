// The main form's handlers of the session object's events. They copy received messages into the
// inboxes, queue joining and leaving players and raise flags; the network tick works off what they
// fill. The one handler that changes state itself is the session-list change, which joins a session
// found at a typed address.
#pragma once

#include <cstdint>

#include "net/session_object.h"

// A game message arrived: on the host into the inbox of the sending client's record (none: dropped),
// on a client into ClientInbox (a bundle split into its frames). Inboxes that are full drop it.
void DXNet_DataRecieve(DPID From, const uint8_t *Data, int32_t Size);
// A bundle whose first byte is 160 + n (1..10): n signed 16-bit sizes, then the n frames, each
// appended to ClientInbox. A bundle whose sizes do not fit its bytes is dropped whole.
void UnpackNetBundle(const uint8_t *Data, int32_t Size);
void DXNet_JoinPlayer(DPID PlayerId);
void DXNet_PlayerQuit(DPID PlayerId);
void DXNet_ServerQuit();
void DXNet_SessionLost();
void DXNet_ListChange();
void DXNet_GameStart();
void DXNet_SendComplete(DPID ToId, uint32_t MessageId, int32_t Result);
