/*
 * Keeps the host's table of client records packed from position 0 in order of admission, and
 * decides when a record joins, stays or goes. Code elsewhere refers to records by position, so a
 * removal, which moves later records down, belongs to the lobby; in a level or on the results
 * screen a departed client is only marked as not connected. The same table gives the place counts,
 * the map check, the level hold and the limits on what a client can make the host send or pause.
 * ClientRecordsInUse bounds the loops over the records.
 */
#include "net/connected_clients.h"

#include <algorithm>

#include "core/ascii_case.h"
#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/map_catalogue.h"
#include "frontend/hero_portrait.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "net/chat.h"
#include "net/lobby_messages.h"
#include "net/network.h"
#include "net/peer_deadlines.h"
#include "platform/clock.h"

tServer_Connection NetClients[NetClientCapacity];
uint16_t NetClientCount = 0;
DPID JoinQueue[NetPlayerQueueCapacity];
uint16_t JoinQueueCount = 0;
DPID QuitQueue[NetPlayerQueueCapacity];
uint16_t QuitQueueCount = 0;
uint32_t (*RelayClock)() = GetTickCount;

namespace {

// Finds a record whether or not its client is still connected, so that NetPlayerLeft can reach one
// already marked as gone. FindNetClient is the variant that skips those.
int32_t FindRecord(DPID id) {
    for (int i = 0; i < ClientRecordsInUse(); ++i)
        if (NetClients[i].DpId == id)
            return i;
    return -1;
}
} // namespace

bool QueueNetPlayerId(DPID *Queue, uint16_t &Count, DPID Id) {
    // A count beyond the array is read as a full queue, so the search stays within bounds and
    // nothing is written.
    const uint16_t n = std::min<uint16_t>(Count, NetPlayerQueueCapacity);
    if (std::find(Queue, Queue + n, Id) != Queue + n || n >= NetPlayerQueueCapacity)
        return false;
    Queue[n] = Id;
    Count = static_cast<uint16_t>(n + 1);
    return true;
}

void FreeInbox(tServer_Connection &record) {
    record.Inbox.clear();
    record.InboxDropped = 0;
}

int32_t AddNetPlayer(DPID id) {
    SetErrSite(81041);
    const int at = ClientRecordsInUse();
    if (at >= NetClientCapacity)
        return -1;
    tServer_Connection &c = NetClients[at];
    // The position may have held another client's record, so everything goes back to its defaults
    // before the few fields below are set.
    c = tServer_Connection{};
    c.DpId = id;
    c.Connected = 1;
    c.Index = static_cast<uint8_t>(at);
    c.SecondPlayer = -1;
    // The allowance starts full at RelayBurst, and time towards further turns counts from the
    // admission.
    c.RelayTime = RelayClock();
    c.AdmittedAt = c.RelayTime;
    NetClientCount = static_cast<uint16_t>(at + 1);
    return at;
}

namespace {

// The first record, in the order of admission, of a client still there that has not asked to join the
// lobby (other than `except`; 0 is no player's id); -1 when none.
int32_t FirstNotAsked(DPID except) {
    // Records are appended and keep their order when one is removed, so the first match is the
    // oldest admission.
    for (int i = 0; i < ClientRecordsInUse(); ++i) {
        const tServer_Connection &c = NetClients[i];
        if (c.Connected && !c.JoinHandled && !c.Refused && c.DpId != except)
            return i;
    }
    return -1;
}

void LetGoNotAsked(int32_t at, const std::string &why) {
    // The id is copied first because NetPlayerLeft can remove the record, after which this
    // position holds the next client or a blank.
    const DPID id = NetClients[at].DpId;
    LetClientGoFor(NetClients[at], why);
    NetPlayerLeft(id);
}

} // namespace

bool MakeRoomForJoin(DPID Joining, int32_t places) {
    // A client that left holds no place, though its leave still waits for this tick's turn.
    for (int32_t i = 0; LobbyScreenActive && i < QuitsQueued(); ++i)
        if (CountOccupiedSlots() + places > LobbyCapacity() && QuitQueue[i] != Joining &&
            FindRecord(QuitQueue[i]) >= 0)
            NetPlayerLeft(QuitQueue[i]);
    // Occupied places are counted again after each departure. With a capacity of 4, a host alone
    // and three single-player clients, one more place makes 5, so the oldest client that has not
    // asked goes; then 3 + 1 fits and the loop ends.
    while (CountOccupiedSlots() + places > LobbyCapacity()) {
        // Outside the lobby screens nobody is let go: the answer then depends only on the places
        // already free.
        const int32_t oldest = LobbyScreenActive ? FirstNotAsked(Joining) : -1;
        if (oldest < 0)
            return false;
        LetGoNotAsked(oldest, Joining != 0 ? "its place taken by a client that asked to join"
                                           : "its place taken by a player of the host");
    }
    return true;
}

void LetGoOfClientsNotAsked() {
    // The search starts over from the first record each time, since a removal shifts the positions
    // behind it.
    for (int32_t at = FirstNotAsked(0); at >= 0; at = FirstNotAsked(0))
        LetGoNotAsked(at, "no join request before the game started");
}

int32_t AdmitQueuedJoin(DPID id) {
    return AddNetPlayer(id);
}

void RemoveNetPlayer(DPID id) {
    SetErrSite(81042);
    const int32_t at = FindRecord(id);
    if (at < 0)
        return;
    FreeInbox(NetClients[at]);
    const int n = ClientRecordsInUse();
    // With records A, B and C, removing B moves C to position 1, rewrites its Index, blanks
    // position 2 and leaves a count of 2. Any position taken before the call may now mean another
    // client.
    for (int i = at; i + 1 < n; ++i) {
        NetClients[i] = std::move(NetClients[i + 1]);
        NetClients[i].Index = static_cast<uint8_t>(i);
    }
    NetClients[n - 1] = tServer_Connection{};
    NetClientCount = static_cast<uint16_t>(n - 1);
}

void NetPlayerLeft(DPID id) {
    SetErrSite(81043);
    const int32_t at = FindRecord(id);
    // In a level or on the results screen the record keeps its position, because lobby slots refer
    // to it through ClientIndex and PlayerOfLostClient still needs its player numbers.
    if (!InMenu || ResultsScreenActive) {
        if (at >= 0) {
            tServer_Connection &c = NetClients[at];
            // The host may have let the client go before its session told it left: shown gone once.
            const bool wasConnected = c.Connected != 0;
            c.Connected = 0;
            // Nothing drains the inbox of a client that is gone.
            FreeInbox(c);
            for (int s = 0; s < LobbySlotsInUse(); ++s)
                if (LobbySlots[s].ClientIndex == at)
                    LobbySlots[s].Connected = 0;
            if (!InMenu && wasConnected)
                ShowPlayerLeft(c.FirstPlayer);
        }
        // The client the level waited for may be the one that left.
        if (!InMenu && NetHoldState)
            CheckClientsLoaded();
        // Being in the menus on this path means the results screen, where the remaining clients
        // need the new ready flags and player list.
        if (InMenu) {
            SendReadyFlags(-1);
            SendPlayerList();
        }
        return;
    }
    if (LobbyScreenActive) {
        // The record goes first, so that the rebuilt lobby list and the map check no longer count
        // this client; maps only it lacked can become available again.
        RemoveNetPlayer(id);
        RebuildLobbyList();
        CheckClientsHaveMaps();
    }
    SendPlayerList();
}

namespace {
// The host's level is held only while a connected client must still load it; with none it plays.
void HoldWhileAClientLoads() {
    NetHoldState = 0;
    for (int i = 0; i < ClientRecordsInUse(); ++i)
        if (NetClients[i].Connected && !NetClients[i].Loaded)
            NetHoldState = 1;
    WaitingForPlayers = NetHoldState;
}
} // namespace

void CheckClientsLoaded() {
    HoldWhileAClientLoads();
    // Called when a client leaves during the hold as well, so the last one still loading cannot
    // keep the others waiting by its departure.
    if (!NetHoldState)
        SendAllLoaded();
}

void HoldLevelForClients() {
    HoldWhileAClientLoads();
    LoadWaitRunning = 0;
}

void ResetNetPlayer(tServer_Connection &record) {
    // Only the base part, the event queues, is replaced. Identity, names, heroes, map list and
    // join state live in the derived record and carry over to the next level.
    static_cast<TClientEventQueues &>(record) = TClientEventQueues{};
    record.FrameSequence = 0;
    // Each client loads the level, and says it is ready for the next map, anew.
    record.Loaded = 0;
    record.Ready = 0;
    record.BundleCount = 0;
    record.BundleLength = 0;
    record.BundleBuffer.clear();
}

void ResetAllNetPlayers() {
    for (int i = 0; i < ClientRecordsInUse(); ++i)
        ResetNetPlayer(NetClients[i]);
}

int32_t CountNetPlayers() {
    int32_t n = 0;
    for (int i = 0; i < ClientRecordsInUse(); ++i)
        n += NetClients[i].Connected ? 1 : 0;
    return n;
}

int32_t CountOccupiedSlots() {
    int32_t n = SplitScreen ? 2 : 1;
    // Every record takes a place here, even before its client has asked to join; KeptPlaces leaves
    // those out. A split-screen host (2), a client with two players (2), one with a single player
    // (1) and 3 computer players make 8, returned as 7.
    for (int i = 0; i < ClientRecordsInUse(); ++i)
        n += NetClients[i].TwoPlayers ? 2 : 1;
    n += ComputerPlayerCount;
    return std::min(n, NetMaxPlayers);
}

int32_t KeptPlaces() {
    int32_t n = (SplitScreen ? 2 : 1) + ComputerPlayerCount;
    for (int i = 0; i < ClientRecordsInUse(); ++i)
        n += !NetClients[i].JoinHandled ? 0 : NetClients[i].TwoPlayers ? 2 : 1;
    return std::min(n, NetMaxPlayers);
}

bool ClientHasMap(const std::string &name) {
    const std::string wanted = LowerAscii(name);
    for (int i = 0; i < ClientRecordsInUse(); ++i) {
        const tServer_Connection &c = NetClients[i];
        // A client just admitted has not told its maps yet: that is not a client without them (clients
        // joining together would otherwise empty the play list of maps every one of them has).
        if (!c.MapListReceived)
            continue;
        // A map list that arrived empty matches nothing, so such a client makes every map
        // unavailable.
        if (std::none_of(c.MapNames.begin(), c.MapNames.end(),
                         [&](const std::string &m) { return LowerAscii(m) == wanted; }))
            return false;
    }
    return true;
}

void CheckClientsHaveMaps() {
    SetErrSite(81044);
    for (TWorldMapList &world : WorldTable)
        for (int m = 0; m < MapsInWorld(world); ++m)
            world.Available[m] = ClientHasMap(world.Files[m]) ? 1 : 0;
    if (DropUnavailablePlayListMaps())
        SendPlayerList();
}

int32_t FindNetClient(DPID id) {
    for (int i = 0; i < ClientRecordsInUse(); ++i)
        if (NetClients[i].DpId == id && NetClients[i].Connected)
            return i;
    return -1;
}

bool PlayerOfLostClient(int32_t Player) {
    if (!NetGame || !IsServer || Player < 0)
        return false;
    for (int c = 0; c < ClientRecordsInUse(); ++c) {
        const tServer_Connection &client = NetClients[c];
        // SecondPlayer counts only while TwoPlayers is set.
        if (!client.Connected &&
            (client.FirstPlayer == Player || (client.TwoPlayers && client.SecondPlayer == Player)))
            return true;
    }
    return false;
}

bool TakeRelayTurn(tServer_Connection &Client) {
    const uint32_t now = RelayClock();
    // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps past
    // zero.
    const uint32_t gained = (now - Client.RelayTime) / RelayIntervalMs;
    if (gained > 0) {
        Client.RelayAllowance =
            static_cast<uint8_t>(std::min<uint32_t>(RelayBurst, Client.RelayAllowance + gained));
        // Only whole intervals are used up: with 1 turn left and 600 ms gone, 2 are gained, making
        // 3, and the time moves on by 500 so that 100 ms still count. At a full allowance the time
        // becomes now, so a quiet client saves up no more than RelayBurst turns.
        Client.RelayTime =
            Client.RelayAllowance == RelayBurst ? now : Client.RelayTime + gained * RelayIntervalMs;
    }
    if (Client.RelayAllowance == 0)
        return false;
    --Client.RelayAllowance;
    return true;
}

bool TakePauseTurn(tServer_Connection &Client) {
    const uint32_t now = RelayClock();
    // PauseTime means nothing until PauseTaken is set. After a pause at 5000 ms, one at 5999 is
    // refused and one at 6000 accepted; a refusal leaves the time as it was.
    if (Client.PauseTaken && now - Client.PauseTime < PauseIntervalMs)
        return false;
    Client.PauseTaken = 1;
    Client.PauseTime = now;
    return true;
}

namespace {
void SendRelay(uint8_t What) {
    if (What & RelayPlayerList)
        SendPlayerList();
    if (What & RelayReadyFlags)
        SendReadyFlags(-1);
}
} // namespace

void RelayPlayerChange(tServer_Connection &Client, TRelayHeld What) {
    // In a level no client shows the lobby's state: it goes out once the menus are back.
    if (!InMenu || !TakeRelayTurn(Client)) {
        // The bits are combined, so several changes held back go out as one send of each kind. In
        // a level the test above stops before TakeRelayTurn and no turn is spent.
        Client.RelayHeld = static_cast<uint8_t>(Client.RelayHeld | What);
        return;
    }
    SendRelay(What);
}

void SendHeldRelays() {
    if (!InMenu)
        return;
    for (int i = 0; i < ClientRecordsInUse(); ++i) {
        tServer_Connection &c = NetClients[i];
        // The turn is asked for last, so a client with nothing held keeps its allowance.
        if (!c.Connected || c.RelayHeld == 0 || !TakeRelayTurn(c))
            continue;
        const uint8_t held = c.RelayHeld;
        c.RelayHeld = 0;
        SendRelay(held);
    }
}
