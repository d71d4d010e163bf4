/*
 * Turns network events into state that other code picks up later. IsServer splits the paths: a
 * host files data under the sending client's record, while a client accepts data from the host
 * alone and puts it into one shared inbox, unpacking bundles on the way. Lost connections end up
 * in ConnectionLost, and a changed session list can complete a pending join by address.
 */
#include "core/session_events.h"

#include <algorithm>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/settings.h"
#include "frontend/hero_portrait.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "frontend/network_screens.h"
#include "net/network.h"

namespace {

// Raised while a handler runs.
struct TReceiving {
    TReceiving() { NetReceiving = 1; }
    // Clearing in the destructor covers every early return. The flag is not a counter, so a nested
    // instance would clear it while the outer handler still runs.
    ~TReceiving() { NetReceiving = 0; }
};

void AppendClientMessage(const uint8_t *data, size_t size) {
    if (ClientInboxCount < 0 || ClientInboxCount >= ClientInboxCapacity)
        return;
    ClientInbox[ClientInboxCount++].assign(data, data + size);
}

} // namespace

void DXNet_DataRecieve(DPID From, const uint8_t *Data, int32_t Size) {
    SetErrSite(11101);
    TReceiving receiving;
    if (Size < 0 || (Data == nullptr && Size > 0))
        return;
    const size_t size = static_cast<size_t>(Size);
    if (IsServer) {
        if (FindNetClient(From) < 0)
            AdmitJoinBeforeItsData(From);
        // Looked up again because the admission above may have created the record; a sender still
        // without one is ignored.
        const int32_t k = FindNetClient(From);
        if (k < 0 || NetClients[k].Refused)
            return;
        tServer_Connection &c = NetClients[k];
        if (c.Inbox.size() >= NetInboxCapacity) {
            c.InboxDropped += 1;
            return;
        }
        c.Inbox.emplace_back(Data, Data + size);
        return;
    }
    // A client takes data from its host alone.
    if (From != DpIdServer)
        return;
    CountClientTraffic(Data, size);
    if (size >= 1 && Data[0] >= MsgFrameBundleFirst && Data[0] <= MsgFrameBundleLast)
        UnpackNetBundle(Data, Size);
    else
        AppendClientMessage(Data, size);
}

void UnpackNetBundle(const uint8_t *Data, int32_t Size) {
    SetErrSite(11102);
    if (Data == nullptr || Size < 1 || Data[0] < MsgFrameBundleFirst || Data[0] > MsgFrameBundleLast)
        return;
    const size_t size = static_cast<size_t>(Size);
    const size_t n = Data[0] - MsgServerFrame;
    // One type byte plus two per size: a first byte of 162 gives n = 2 and a header of 5 bytes.
    const size_t header = 1 + 2 * n;
    if (size < header)
        return;
    size_t sizes[MsgFrameBundleLast - MsgServerFrame];
    size_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        const int16_t s = static_cast<int16_t>(Data[1 + 2 * i] | (Data[2 + 2 * i] << 8));
        if (s < 0)
            return;
        sizes[i] = static_cast<size_t>(s);
        total += sizes[i];
    }
    // All sizes are checked before the first frame is appended. With 12 bytes and n = 2, 7 remain:
    // sizes 3 and 4 fit, 3 and 5 do not. Surplus bytes are ignored.
    if (total > size - header)
        return;
    const uint8_t *frame = Data + header;
    for (size_t i = 0; i < n; ++i) {
        AppendClientMessage(frame, sizes[i]);
        frame += sizes[i];
    }
}

void DXNet_JoinPlayer(DPID PlayerId) {
    SetErrSite(11103);
    TReceiving receiving;
    if (IsServer)
        QueueNetPlayerId(JoinQueue, JoinQueueCount, PlayerId);
}

void DXNet_PlayerQuit(DPID PlayerId) {
    SetErrSite(11104);
    if (IsServer)
        QueueNetPlayerId(QuitQueue, QuitQueueCount, PlayerId);
}

void DXNet_ServerQuit() {
    SetErrSite(11105);
    if (NetObject != nullptr && NetObject->IsClient())
        ConnectionLost = 1;
}

void DXNet_SessionLost() {
    SetErrSite(11106);
    if (!IsServer)
        ConnectionLost = 1;
}

void DXNet_ListChange() {
    SetErrSite(11107);
    if (NetObject == nullptr || NetObject->SessionCount() < 1 || !JoinByAddressPending)
        return;
    // Cleared so that the test below sees only this attempt's error. After a failure the pending
    // flag stays set, and the next list change tries again.
    NetObject->LastError = 0;
    NetObject->JoinSession(0, P1Name);
    if (NetObject->LastError != 0 || !NetObject->Joined)
        return;
    JoinByAddressPending = 0;
    ShowJoinedLobby();
}

void DXNet_GameStart() {
    SetErrSite(11108);
}

void DXNet_SendComplete(DPID, uint32_t, int32_t) {
    SetErrSite(11109);
}
