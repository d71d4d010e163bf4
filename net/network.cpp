// The network driver. It services the session object's search timer every tick and, in a network
// game, receives what arrived so that the session events fill the inboxes and queues, admits and
// refuses joining players, handles those who left and hands every received message to the host's or
// the client's handler. A client keeps its newest frame in hand when several arrived together.
#include "net/network.h"

#include "net/client_frame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/debug_form.h"
#include "core/err_sites.h"
#include "core/game_state.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/network_screens.h"
#include "net/event_queues.h"
#include "net/peer_deadlines.h"
#include "net/web_game_list.h"
#include "platform/terminal_text.h"
#include "world/flying_objects.h"

uint8_t InternetClient = 0;
uint8_t NetHoldState = 0;
uint8_t NetBackToMain = 0;
uint8_t ServerFrameReady = 0;
uint8_t ClientFrameFlag = 0;
int32_t ClientStepCount = 0;
uint8_t WaitingForPlayers = 0;
uint8_t ServerLevelFlag = 0;
uint8_t LockstepReady = 0;
uint8_t ConnectionLost = 0;
uint8_t NetReceiving = 0;
uint8_t NetQueueBusy = 0;
uint8_t ClientReady = 0;
int32_t EventRepeatCount = 5;
TNetMessageCopy ClientInbox[ClientInboxCapacity];
int32_t ClientInboxCount = 0;
int64_t FrameSizeSum = 0;
int16_t FrameSizeCount = 0;
int64_t FrameSizeAvg = 0;
int32_t SendFPS = 0;
int32_t ReceiveFPS = 0;
int32_t NetFrameSize = 0;
int32_t AvgFrameSize = 0;
int32_t MaxDroppedFrames = 0;
const uint8_t *NetFrameData = nullptr;
int32_t MaxInboxFrames = 0;
uint8_t ServerQuitNotice = 0;
std::string NetStartFailure;
const char *const JoinRefusedStarted = "The game has already started: the join was refused.";
const char *const JoinRefusedFull = "The game is full: the join was refused.";
const char *const JoinRefusedVersion = "The game is of another version: the join was refused.";
const char *const HostLeftGame = "The host left the game.";
void (*NetShutdownPause)(int32_t Milliseconds) = [](int32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
};

void ReportNetStartFailure(const std::string &Text) {
    NetStartFailure = Text;
    std::fprintf(stderr, "duskvorth: %s\n", TerminalText(Text).c_str());
    std::fflush(stderr);
}

std::string PortInUseText(uint16_t Port) {
    return "Port " + std::to_string(Port) + " is in use: no game can be hosted on it.";
}

void JoinRefused(const std::string &Reason) {
    ReportNetStartFailure(Reason);
    ShowJoinRefused();
}

void ClearClientInbox() {
    for (int32_t i = 0; i < MessagesInInbox(); ++i)
        ClientInbox[i] = TNetMessageCopy();
    ClientInboxCount = 0;
}

namespace {

void AdmitOrRefuseJoin(DPID id) {
    if (MakeRoomForJoin(id, 1)) {
        AdmitQueuedJoin(id);
        return;
    }
    SendRefuseJoin(id);
    // Told, it leaves the session: it would hold a place of it for nothing.
    if (NetObject != nullptr)
        NetObject->DropPlayer(id);
}

// A search at an address finds the game there, but the game takes no player (it has started, or every
// place is taken), or the session refused the join for one of those reasons: the player learns why and
// the search ends.
void CheckJoinRefused() {
    if (!JoinByAddressPending || !NetObject->IsClient() || NetObject->Joined)
        return;
    uint32_t reason = 0;
    if (NetObject->LastError == NetErrJoin &&
        (NetObject->LastResult == NetEndGameStarted || NetObject->LastResult == NetEndSessionFull))
        reason = NetObject->LastResult;
    else if (NetObject->SessionCount() == 0 && !NetObject->UnjoinableSessions.empty())
        reason = (NetObject->UnjoinableSessions[0].Flags & SessionJoinDisabled) ? NetEndGameStarted
                                                                                : NetEndSessionFull;
    if (reason == 0)
        return;
    JoinByAddressPending = 0;
    NetObject->StopSessionSearch();
    JoinRefused(reason == NetEndGameStarted ? JoinRefusedStarted : JoinRefusedFull);
}

// The host's free slots as the game list last heard them; a change is sent to the list service.
void CheckFreeSlots(int32_t &remembered) {
    if (OwnGameEntry.FreeSlots == remembered)
        return;
    remembered = OwnGameEntry.FreeSlots;
    WebChangeFreeSlots();
}

// Set when nothing more will arrive, so no frame is kept in hand.
bool ApplyEveryFrame = false;

// A client that lost its host, in whatever state it was: the player is told why (on the terminal, and
// on the screen that follows), unless a refusal said it already; the level ends with the results saying
// the host quit, the results say so, the lobby goes back to the multiplayer screens. In the menus before
// such a screen runs (the transition into the lobby, the lobby's options) the loss waits for it: dropped,
// it would leave the player in a lobby of no game.
void HandleConnectionLost() {
    if (InMenu && !ResultsScreenActive && !LobbyScreenActive)
        return;
    ConnectionLost = 0;
    if (NetStartFailure.empty())
        ReportNetStartFailure(HostLeftGame);
    if (!InMenu) {
        WaitingForPlayers = 0;
        LevelOver = 1;
        // No next map comes: the results show that the host quit instead of the ready button.
        ServerQuitNotice = 1;
        // No frame comes any more: the tick draws the level's end by itself, with every frame that
        // arrived applied (the last may hold the results).
        ServerFrameReady = 1;
        ApplyEveryFrame = true;
    } else if (ResultsScreenActive) {
        ServerQuitNotice = 1;
    } else {
        NetObject->LeaveSession();
        NetObject->StopSessionSearch();
        LeaveLobbyAfterConnectionLost();
    }
}

void DrainHostInboxes(int32_t &freeSlots) {
    for (int i = 0; i < ClientRecordsInUse(); ++i) {
        tServer_Connection &c = NetClients[i];
        if (!c.Connected)
            continue;
        // A handler may leave the record (a refusal): walk a copy of what arrived.
        std::vector<TNetMessageCopy> inbox;
        inbox.swap(c.Inbox);
        c.InboxDropped = 0;
        const DPID from = c.DpId;
        for (const TNetMessageCopy &m : inbox) {
            ServerHandleMessage(from, m.data(), m.size());
            if (!m.empty() && (m[0] == MsgJoinRequest || m[0] == MsgJoinRequestTwo)) {
                RebuildLobbyList();
                CheckFreeSlots(freeSlots);
            }
        }
    }
}

// keepOne: one frame stays in hand when several wait (none once the host is gone).
void DrainClientInbox(bool keepOne) {
    const int32_t count = MessagesInInbox();
    MaxInboxFrames = std::max(MaxInboxFrames, count);
    int32_t budget = 0;
    for (int32_t i = 0; i < count; ++i)
        budget += !ClientInbox[i].empty() && ClientInbox[i][0] == MsgServerFrame ? 1 : 0;
    if (budget == 0)
        budget = 100;
    if (budget > 1 && keepOne && !ApplyEveryFrame)
        budget = std::max(1, budget - std::clamp(Form2.SpinEdit17, 0, 100));
    ApplyEveryFrame = false;
    int32_t handled = 0;
    for (; handled < count; ++handled) {
        TNetMessageCopy &m = ClientInbox[handled];
        if (!m.empty() && m[0] == MsgServerFrame && --budget < 0)
            break;
        NetFrameData = m.data();
        NetFrameSize = static_cast<int32_t>(m.size());
        ClientHandleMessage(m.data(), m.size());
        NetFrameData = nullptr;
        // The handler may have left the game and emptied the inbox.
        if (ClientInboxCount == 0)
            return;
        m = TNetMessageCopy();
    }
    // What was not handled moves to the front, with what arrived while a handler worked (a game start
    // services the session while its map loads).
    const int32_t now = std::clamp<int32_t>(ClientInboxCount, count, ClientInboxCapacity);
    for (int32_t i = handled; i < now; ++i)
        ClientInbox[i - handled] = std::move(ClientInbox[i]);
    ClientInboxCount = now - handled;
}

} // namespace

void NetworkTick() {
    SetErrSite(81051);
    ServiceStartedGameAnswer();
    // The search timer runs while the multiplayer screens search, before any game is joined.
    if (NetObject != nullptr) {
        NetObject->TimerTick();
        CheckJoinRefused();
    }
    if (!NetGame || NetObject == nullptr)
        return;
    CountLevelTime();
    NetObject->ReceiveNetMessages(NetObject->NetMessageCount());
    int32_t freeSlots = OwnGameEntry.FreeSlots;
    if (ConnectionLost) {
        // What the host sent before it left (its level's last frames with the winner) is shown first.
        if (!IsServer && !InMenu)
            DrainClientInbox(false);
        HandleConnectionLost();
        if (NetObject == nullptr || !NetGame)
            return;
    }
    if (IsServer) {
        NetQueueBusy = 1;
        if (InMenu) {
            const uint16_t joins = JoinsQueued();
            for (uint16_t i = 0; i < joins; ++i)
                AdmitOrRefuseJoin(JoinQueue[i]);
            JoinQueueCount = 0;
            RebuildLobbyList();
            CheckFreeSlots(freeSlots);
        }
        EnforcePeerDeadlines();
        const uint16_t quits = QuitsQueued();
        for (uint16_t i = 0; i < quits; ++i)
            NetPlayerLeft(QuitQueue[i]);
        QuitQueueCount = 0;
        RebuildLobbyList();
        CheckFreeSlots(freeSlots);
        DrainHostInboxes(freeSlots);
        SendHeldRelays();
        NetQueueBusy = 0;
        return;
    }
    DrainClientInbox(true);
}

void AdmitJoinBeforeItsData(DPID Id) {
    const uint16_t n = JoinsQueued();
    DPID *const end = JoinQueue + n;
    DPID *const at = std::find(JoinQueue, end, Id);
    if (!IsServer || !InMenu || at == end)
        return;
    std::copy(at + 1, end, at);
    JoinQueueCount = static_cast<uint16_t>(n - 1);
    AdmitOrRefuseJoin(Id);
}

void NetworkShutdown() {
    SetErrSite(81052);
    if (NetGame && NetObject != nullptr) {
        if (IsServer) {
            WebExitGame();
            SendServerQuit();
        } else {
            SendClientQuit();
        }
        NetShutdownPause(200);
        if (IsServer)
            NetObject->CloseHost();
        else
            NetObject->LeaveSession();
        NetShutdownPause(200);
    }
    WebListShutdown();
    FreeNetwork();
}

bool NetLevelHeld() {
    return NetGame && NetHoldState && !InMenu;
}

void ClearNetGameState() {
    NetHoldState = 0;
    WaitingForPlayers = 0;
    LoadWaitRunning = 0;
    LoadWaitStart = 0;
    Paused = 0;
    PauseRequested = 0;
    ResumeRequested = 0;
    HostWaitState = THostWait::None;
    HostWaitStart = 0;
    ConnectionLost = 0;
}

void ResetNetFlags() {
    std::fill(std::begin(EventSerials), std::end(EventSerials), uint8_t{0});
    FlyingObjectSerial = 0;
    MaxDroppedFrames = 0;
    ResetClientFrameState();
}
