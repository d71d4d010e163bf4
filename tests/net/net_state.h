// The network play state a test starts from: no session, no clients, empty queues and inboxes, a host
// (or a client) with `players` human players in their records.
#pragma once

#include "core/game_state.h"
#include "core/players.h"
#include "frontend/hero_portrait.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "net/chat.h"
#include "net/network.h"

inline void ResetNetPlayState(bool host, int players) {
    FreeNetwork();
    for (int i = 0; i < NetClientCapacity; ++i) {
        FreeInbox(NetClients[i]);
        NetClients[i] = tServer_Connection{};
    }
    NetClientCount = 0;
    JoinQueueCount = QuitQueueCount = 0;
    ClearClientInbox();
    NetGame = 1;
    IsServer = host ? 1 : 0;
    SplitScreen = 0;
    InMenu = 0;
    Paused = PauseRequested = ResumeRequested = 0;
    NetHoldState = WaitingForPlayers = ConnectionLost = 0;
    LobbyScreenActive = ResultsScreenActive = 0;
    LobbySlotCount = 0;
    LobbySpeakers.clear();
    ComputerPlayerCount = 0;
    OutgoingChatText.clear();
    OutgoingPhrase = 255;
    for (int i = 0; i < PlayerRecordCapacity; ++i)
        PlayerRecords[i] = TPlayerRec{};
    PlayerCount = static_cast<uint16_t>(players);
    LocalPlayer1 = 0;
    LocalPlayer2 = -1;
}
