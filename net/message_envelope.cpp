/*
 * Builds outgoing game messages in one shared buffer, passes them to the session object, and
 * creates, hosts and frees that object. A TMsgWriter fills MsgBuffer from offset 0 and Finish
 * publishes the length in MsgLength. The send routines that take no data of their own read those
 * two globals, so a message has to be sent before the next writer is constructed. Those routines
 * end in Send, which does nothing without a NetObject. StartNetSession frees the old session
 * before it creates the next, then resets the queues, flags and lobby state that the two would
 * otherwise share.
 */
#include "net/message_envelope.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/command_line.h"
#include "core/debug_form.h"
#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/map_catalogue.h"
#include "core/session_events.h"
#include "core/settings.h"
#include "core/startup.h"
#include "frontend/hero_portrait.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "frontend/play_list.h"
#include "net/connected_clients.h"
#include "net/network.h"
#include "net/web_game_list.h"
#include "platform/clock.h"

TNetwork *NetObject = nullptr;
uint8_t MsgBuffer[MsgBufferSize];
int32_t MsgLength = 0;
uint8_t JoinByAddressPending = 0;

namespace {

// The lookup compares exact ids, so each bundle id from 161 to 170 has its own row. An id without
// a row yields nullptr from NetMessageInfo.
constexpr TNetMessageInfo MessageTable[] = {
    {MsgVersionRefused, TNetDirection::ToClient, TNetDelivery::Guaranteed},
    {MsgMapListCheck, TNetDirection::ToHost, TNetDelivery::Guaranteed},
    {MsgServerFrame, TNetDirection::ToClient, TNetDelivery::SenderChoice},
    {161, TNetDirection::ToClient, TNetDelivery::SenderChoice},
    {162, TNetDirection::ToClient, TNetDelivery::SenderChoice},
    {163, TNetDirection::ToClient, TNetDelivery::SenderChoice},
    {164, TNetDirection::ToClient, TNetDelivery::SenderChoice},
    {165, TNetDirection::ToClient, TNetDelivery::SenderChoice},
    {166, TNetDirection::ToClient, TNetDelivery::SenderChoice},
    {167, TNetDirection::ToClient, TNetDelivery::SenderChoice},
    {168, TNetDirection::ToClient, TNetDelivery::SenderChoice},
    {169, TNetDirection::ToClient, TNetDelivery::SenderChoice},
    {170, TNetDirection::ToClient, TNetDelivery::SenderChoice},
    {MsgGameStart, TNetDirection::ToClient, TNetDelivery::Guaranteed},
    {MsgLoaded, TNetDirection::ToHost, TNetDelivery::Guaranteed},
    {MsgAllLoaded, TNetDirection::ToClient, TNetDelivery::Guaranteed},
    {MsgClientQuit, TNetDirection::ToHost, TNetDelivery::Guaranteed},
    {MsgServerQuit, TNetDirection::ToClient, TNetDelivery::Guaranteed},
    {MsgPauseToggle, TNetDirection::ToHost, TNetDelivery::Guaranteed},
    {MsgInputPointer, TNetDirection::ToHost, TNetDelivery::NotGuaranteed},
    {MsgInputKeys, TNetDirection::ToHost, TNetDelivery::NotGuaranteed},
    {MsgJoinRequest, TNetDirection::ToHost, TNetDelivery::Guaranteed},
    {MsgInputPointerChat, TNetDirection::ToHost, TNetDelivery::NotGuaranteed},
    {MsgInputKeysChat, TNetDirection::ToHost, TNetDelivery::NotGuaranteed},
    {MsgJoinRequestTwo, TNetDirection::ToHost, TNetDelivery::Guaranteed},
    {MsgChat, TNetDirection::Both, TNetDelivery::Guaranteed},
    {MsgPlayerList, TNetDirection::ToClient, TNetDelivery::Guaranteed},
    {MsgReady, TNetDirection::ToHost, TNetDelivery::Guaranteed},
    {MsgReadyFlags, TNetDirection::ToClient, TNetDelivery::Guaranteed},
    {MsgPlayerListTwo, TNetDirection::ToClient, TNetDelivery::Guaranteed},
    {MsgInputTwoPointer, TNetDirection::ToHost, TNetDelivery::NotGuaranteed},
    {MsgInputTwoKeys, TNetDirection::ToHost, TNetDelivery::NotGuaranteed},
    {MsgInputTwoPointerChat, TNetDirection::ToHost, TNetDelivery::NotGuaranteed},
    {MsgInputTwoKeysChat, TNetDirection::ToHost, TNetDelivery::NotGuaranteed},
};

// Every send of the game: highest priority, no time-out, no send-complete event.
void Send(DPID to, const void *data, int32_t size, bool guaranteed) {
    // A message that did not fit leaves MsgLength at 0, so the size test drops it even when a
    // caller ignores the result of Finish.
    if (NetObject == nullptr || size <= 0)
        return;
    NetObject->NetSend(to, data, static_cast<uint32_t>(size), 65535, 0, guaranteed, true, nullptr);
}

// The range tests come first, so an index of -1 or one past the records in use never reads
// NetClients.
bool ConnectedClient(int16_t client) {
    return client >= 0 && client < ClientRecordsInUse() && NetClients[client].Connected;
}

} // namespace

const TNetMessageInfo *NetMessageInfo(uint8_t Id) {
    for (const TNetMessageInfo &m : MessageTable)
        if (m.Id == Id)
            return &m;
    return nullptr;
}

// MsgLength is zeroed at once: a send before Finish then sends nothing, rather than new bytes
// under the previous message's length.
TMsgWriter::TMsgWriter(uint8_t id) {
    MsgLength = 0;
    U8(id);
}

uint8_t *TMsgWriter::Reserve(size_t n) {
    // size_ never passes MsgBufferSize, so the subtraction cannot wrap, whereas size_ + n could
    // for a huge n. A failure is permanent: with 10000 bytes used, a request for 5 fails, and a
    // later one for 1 fails too, so no message goes out with a field missing from its middle.
    if (!ok_ || n > static_cast<size_t>(MsgBufferSize) - size_) {
        ok_ = false;
        return nullptr;
    }
    uint8_t *p = MsgBuffer + size_;
    size_ += n;
    return p;
}

void TMsgWriter::U8(uint8_t v) {
    if (uint8_t *p = Reserve(1))
        *p = v;
}

// Low byte first, whatever the machine's own order: 0x1234 is written as 0x34, 0x12.
void TMsgWriter::U16(uint16_t v) {
    if (uint8_t *p = Reserve(2)) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
}

void TMsgWriter::Int24(int32_t v) {
    if (uint8_t *p = Reserve(3))
        PackInt24(v, p);
}

void TMsgWriter::Position(int16_t x, int16_t y) {
    if (uint8_t *p = Reserve(3))
        PackPosition(x, y, p);
}

void TMsgWriter::Bytes(const void *src, size_t n) {
    // An empty text may come with a null pointer, so memcpy is skipped for n = 0.
    if (uint8_t *p = Reserve(n); p != nullptr && n > 0)
        std::memcpy(p, src, n);
}

void TMsgWriter::Text(std::string_view s) {
    // The length must fit its single byte: a text of 300 bytes goes out as the length 255 and its
    // first 255 bytes.
    const size_t n = std::min<size_t>(s.size(), 255);
    U8(static_cast<uint8_t>(n));
    Bytes(s.data(), n);
}

bool TMsgWriter::Finish() {
    MsgLength = ok_ ? static_cast<int32_t>(size_) : 0;
    return ok_;
}

// Zero means "not set" in both sources: the command line wins, then the configuration, then the
// default.
uint16_t NetPort() {
    if (CommandLine.Port != 0)
        return CommandLine.Port;
    return GameConfig.NetPort != 0 ? GameConfig.NetPort : DefaultNetPort;
}

std::string NetBroadcastAddress() {
    // A test run never searches beyond this machine.
    if (CommandLine.Port != 0)
        return "127.255.255.255";
    return GameConfig.LanSearchAddress;
}

NetSessionOptions NetSessionSettings() {
    NetSessionOptions o = TNetwork::GameSessionOptions();
    o.BroadcastAddress = NetBroadcastAddress();
    // A test sees a vanished peer sooner.
    if (CommandLine.NetTimeoutMs != 0)
        o.TimeoutMinMs = o.TimeoutMaxMs = CommandLine.NetTimeoutMs;
    return o;
}

// Overwrites NetObject without freeing it, so FreeNetwork has to run first, as in StartNetSession.
// The options and handlers are set here, before the caller hosts.
void CreateNetwork() {
    SetErrSite(81031);
    NetObject = new TNetwork();
    NetObject->Options = NetSessionSettings();
    NetObject->OnDataRecieve = DXNet_DataRecieve;
    NetObject->OnPlayerQuit = DXNet_PlayerQuit;
    NetObject->OnServerQuit = DXNet_ServerQuit;
    NetObject->OnGameStart = DXNet_GameStart;
    NetObject->OnJoinPlayer = DXNet_JoinPlayer;
    NetObject->OnListChange = DXNet_ListChange;
    NetObject->OnSendComplete = DXNet_SendComplete;
    NetObject->OnSessionLost = DXNet_SessionLost;
}

namespace {
// The session of a host playing alone, kept to answer that its game has started.
NetSession *StartedGameAnswer = nullptr;
} // namespace

void FreeNetwork() {
    SetErrSite(81032);
    // Deleting null does nothing, so this also works with no session open. Clearing the pointers
    // keeps the send and service routines off a freed object.
    delete NetObject;
    NetObject = nullptr;
    delete StartedGameAnswer;
    StartedGameAnswer = nullptr;
    // Every way a client's session ends comes here (or to a new session, which frees the last one): the
    // host's list goes with it, and a game hosted later plays the player's own maps.
    RestoreOwnPlayList();
    ClearNetGameState();
}

void FreeNetworkPlayingAlone() {
    // The session is taken out of NetObject before FreeNetwork deletes that object, and stored
    // only afterwards, because FreeNetwork also deletes whatever StartedGameAnswer holds. From
    // then on the raw pointer owns the session until the next FreeNetwork.
    std::unique_ptr<NetSession> kept = NetObject != nullptr ? NetObject->KeepStartedSession() : nullptr;
    FreeNetwork();
    StartedGameAnswer = kept.release();
}

void ServiceStartedGameAnswer() {
    if (StartedGameAnswer == nullptr)
        return;
    StartedGameAnswer->Service();
    // Nobody joins it: what arrives (a refused join, a client it let go) is of no use.
    NetSessionEvent event;
    while (StartedGameAnswer->NextEvent(event)) {
    }
}

bool StartNetSession(const std::string &name, const std::string &playerName, bool internet) {
    SetErrSite(81033);
    WebGameListed = 0;
    // A search object of the screens before is freed first: only one instance exists at a time.
    FreeNetwork();
    CreateNetwork();
    NetReceiving = 0;
    NetQueueBusy = 0;
    JoinQueueCount = 0;
    QuitQueueCount = 0;
    ResetNetFlags();
    OneStepNext = 1;
    for (TWorldMapList &world : WorldTable)
        std::fill(std::begin(world.Available), std::end(world.Available), uint8_t{1});
    NetStartFailure.clear();
    NetObject->HostSession(name, playerName, NetPort(), Form2.CheckBox18);
    // The outcome of HostSession is read from State; any value but 1 is treated as a failure to
    // host.
    if (NetObject->State != 1) {
        // No socket, no game: the player hears why, back on the multiplayer screen.
        FreeNetwork();
        NetGame = 0;
        IsServer = 0;
        ReportNetStartFailure(PortInUseText(NetPort()));
        MenuState = msMultiplayer;
        ResetMenuGlow();
        return false;
    }
    NetGame = 1;
    IsServer = 1;
    SplitScreen = 0;
    NetClientCount = 0;
    // Must precede ChooseGameIP, which picks from the Addresses read on the next line.
    NetObject->CollectPlayerAddresses(DpIdServer);
    GameIP = ChooseGameIP(CommandLine.ForcedIP, NetObject->Addresses, LocalIP);
    HeroInfoToggle = 0;
    HeroPanelState1 = 0;
    HeroPanelState2 = 120;
    ComputerPlayerCount = 0;
    MenuState = msLobby;
    // The log starts empty, and so does the list of the names that spoke in it.
    MessageCount = 0;
    MessageLogTop = 0;
    LobbySpeakers.clear();
    ResetMenuGlow();
    LoadHeroPortrait(P1Type, P1Pal, 12);
    // The listing comes last, once hosting has succeeded and GameIP is chosen. If it fails, the
    // game is still hosted and the result is still true; only WebGameListed stays 0.
    if (internet)
        WebGameListed = WebCreateGame() ? 1 : 0;
    return true;
}

std::string ChooseGameIP(const std::string &forced, const std::vector<std::string> &addresses,
                         const std::string &localIP) {
    if (!forced.empty())
        return forced;
    // Searches from the back: for the addresses A, B, L with L equal to localIP, the result is B.
    // An empty list, or one holding only localIP, gives an empty string.
    for (auto a = addresses.rbegin(); a != addresses.rend(); ++a)
        if (*a != localIP)
            return *a;
    return {};
}

// Only the hosting ends here; NetObject itself stays allocated until FreeNetwork.
void CloseHostedSession() {
    SetErrSite(81034);
    if (NetObject != nullptr)
        NetObject->CloseHost();
}

void LeaveNetSession() {
    SetErrSite(81035);
    if (NetObject != nullptr)
        NetObject->LeaveSession();
}

void SendToNetPlayer(int16_t client, bool guaranteed) {
    SendBufferToNetPlayer(client, MsgBuffer, MsgLength, guaranteed);
}

// Takes the caller's own buffer and leaves MsgBuffer alone. A client that is out of range or not
// connected is skipped silently.
void SendBufferToNetPlayer(int16_t client, const void *data, int32_t size, bool guaranteed) {
    if (ConnectedClient(client))
        Send(NetClients[client].DpId, data, size, guaranteed);
}

// Addresses the session id directly, with no look at the client records, so it can reach a player
// who has no record, such as one whose join is refused.
void SendToPlayerId(DPID id, bool guaranteed) {
    Send(id, MsgBuffer, MsgLength, guaranteed);
}

void SendToAll(bool guaranteed) {
    Send(DpIdAll, MsgBuffer, MsgLength, guaranteed);
}

// The same MsgBuffer contents go to each connected client in turn. A client of -1 matches no
// index, so nobody is left out.
void SendToAllExcept(int16_t client, bool guaranteed) {
    for (int16_t c = 0; c < ClientRecordsInUse(); ++c)
        if (c != client)
            SendToNetPlayer(c, guaranteed);
}

void SendToServer(bool guaranteed) {
    Send(DpIdServer, MsgBuffer, MsgLength, guaranteed);
}

void ServiceNetworkDuringWork() {
    if (NetObject != nullptr)
        NetObject->Service();
}

void NetWait(int32_t ms) {
    const uint32_t start = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 4294967290 to 4 it
    // gives 10. Widening it to 64 bits keeps the comparison with ms signed, so a zero or negative
    // ms skips the loop and goes straight to the flush.
    while (static_cast<int64_t>(GetTickCount() - start) < ms) {
        ServiceNetworkDuringWork();
        SleepMs(1);
    }
    if (NetObject != nullptr)
        NetObject->Flush();
}
