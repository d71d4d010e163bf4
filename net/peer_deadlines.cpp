/*
 * Times a host's clients, first for their join request, then for loading while the level is held.
 * A late one is marked refused, reported on stderr, dropped from the session and queued as a quit.
 * The network tick runs the check before it works through the quit queue, so the client leaves in
 * that same tick.
 */
#include "net/peer_deadlines.h"

#include <cstdio>
#include <string>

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

std::string SecondsText(uint32_t Ms) {
    char text[24];
    if (const uint32_t tenths = Ms % 1000 / 100; tenths != 0)
        std::snprintf(text, sizeof text, "%u.%u s", Ms / 1000, tenths);
    else
        std::snprintf(text, sizeof text, "%u s", Ms / 1000);
    return text;
}

void LetClientGoFor(tServer_Connection &Client, const std::string &Why) {
    // Set before the drop: both deadline loops skip a refused client, so it is not queued again.
    Client.Refused = 1;
    std::fprintf(stderr, "duskvorth: client %u dropped: %s\n", static_cast<unsigned>(Client.DpId),
                 Why.c_str());
    std::fflush(stderr);
    LetClientGo(Client);
}

void EnforcePeerDeadlines() {
    if (!NetGame || !IsServer)
        return;
    const uint32_t now = RelayClock();
    for (int i = 0; i < ClientRecordsInUse(); ++i) {
        tServer_Connection &c = NetClients[i];
        if (c.Connected && !c.JoinHandled && !c.Refused && now - c.AdmittedAt > JoinRequestWaitMs)
            LetClientGoFor(c, "no join request within " + SecondsText(JoinRequestWaitMs));
    }
    const bool holding = NetHoldState && !InMenu;
    if (!holding) {
        LoadWaitRunning = 0;
        return;
    }
    // A separate flag marks the wait as running, since 0 is itself a possible start time.
    if (!LoadWaitRunning) {
        LoadWaitRunning = 1;
        LoadWaitStart = now;
        return;
    }
    // Unsigned subtraction stays right when the clock wraps: start 4294967000 and now 704 give
    // 1000 ms.
    if (now - LoadWaitStart <= LoadWaitMs)
        return;
    for (int i = 0; i < ClientRecordsInUse(); ++i) {
        tServer_Connection &c = NetClients[i];
        if (c.Connected && !c.Loaded && !c.Refused)
            LetClientGoFor(c, "the level not loaded within " + SecondsText(LoadWaitMs));
    }
}
