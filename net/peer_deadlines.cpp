#include "net/peer_deadlines.h"

#include <cstdio>

#include "core/game_state.h"
#include "frontend/menu.h"
#include "net/network.h"

uint8_t LoadWaitRunning = 0;
uint32_t LoadWaitStart = 0;

void LetClientGo(tServer_Connection &Client) {
    if (NetObject != nullptr)
        NetObject->DropPlayer(Client.DpId);
    QueueNetPlayerId(QuitQueue, QuitQueueCount, Client.DpId);
}

namespace {

void TellLetGo(const tServer_Connection &Client, const char *Why) {
    std::fprintf(stderr, "duskvorth: client %u dropped: %s\n", static_cast<unsigned>(Client.DpId), Why);
    std::fflush(stderr);
}

} // namespace

void EnforcePeerDeadlines() {
    if (!NetGame || !IsServer)
        return;
    const uint32_t now = RelayClock();
    for (int i = 0; i < ClientRecordsInUse(); ++i) {
        tServer_Connection &c = NetClients[i];
        if (c.Connected && !c.JoinHandled && !c.Refused && now - c.AdmittedAt > JoinRequestWaitMs) {
            c.Refused = 1;
            TellLetGo(c, "no join request within 10 s");
            LetClientGo(c);
        }
    }
    const bool holding = NetHoldState && !InMenu;
    if (!holding) {
        LoadWaitRunning = 0;
        return;
    }
    if (!LoadWaitRunning) {
        LoadWaitRunning = 1;
        LoadWaitStart = now;
        return;
    }
    if (now - LoadWaitStart <= LoadWaitMs)
        return;
    for (int i = 0; i < ClientRecordsInUse(); ++i) {
        tServer_Connection &c = NetClients[i];
        if (c.Connected && !c.Loaded && !c.Refused) {
            c.Refused = 1;
            TellLetGo(c, "the level not loaded within 60 s");
            LetClientGo(c);
        }
    }
}
