/*
 * Runs a multiplayer connection as a small state machine: State leaves -1 for 1 when hosting
 * starts or for 0 when a search starts, and returns to -1 when either ends. The methods here keep
 * DirectPlay set whenever State is not -1, so the host methods use it after testing State alone.
 * TimerTick repeats the search passes; joining a session stops them and leaving it starts them
 * again. Incoming events and finished sends wait until ReceiveNetMessages passes them to the
 * callbacks. A failed step leaves its code in LastError, which a later success does not reset.
 */
#include "net/session_object.h"

#include <algorithm>

#include "core/err_sites.h"
#include "platform/clock.h"
#include "platform/net_address.h"

// One value for every build that must play together.
const NetSessionGuid GameApplicationId = {0x5d, 0x1b, 0x8e, 0x42, 0x93, 0x07, 0x4c, 0xa1,
                                          0xb6, 0x2f, 0x71, 0xd4, 0x0e, 0x98, 0x3a, 0xc5};

namespace {
// Tells whether a search answer adds anything to what is already listed. Name and address do not
// count: 3 players becoming 4 makes two answers differ, a new name alone does not.
bool SameSession(const TSession &a, const TSession &b) {
    return a.Instance == b.Instance && a.MaxPlayers == b.MaxPlayers && a.CurrentPlayers == b.CurrentPlayers &&
           a.Flags == b.Flags;
}
} // namespace

TNetwork::TNetwork() {
    SetErrSite(81011);
    ComputerName = LocalHostName().substr(0, 15);
    if (ComputerName.empty())
        ComputerName = "unknown";
}

TNetwork::~TNetwork() {
    SetErrSite(81012);
    timerRunning_ = false;
    PlayerList.clear();
    Sessions.clear();
    DirectPlay.reset();
}

// Opens the session in a local object and moves it to DirectPlay only on success, so after a
// refused Host the state is still idle and the call can be repeated.
void TNetwork::HostSession(const std::string &name, const std::string &playerName, uint16_t port,
                           bool optimizeLatency) {
    SetErrSite(81013);
    if (State != -1)
        return;
    auto session = std::make_unique<NetSession>(GameApplicationId, Options);
    uint32_t flags = SessionKeepAlive | SessionReliableProtocol;
    if (optimizeLatency)
        flags |= SessionOptimizeLatency;
    // The computer name is appended for searchers: "Game" on PC1 is hosted as "Game (PC1)".
    if (!session->Host(port, name + " (" + ComputerName + ")", static_cast<uint32_t>(MaxPlayers), flags,
                       playerName)) {
        LastError = NetErrHost;
        return;
    }
    DirectPlay = std::move(session);
    State = 1;
    PlayerName = playerName;
    LocalPlayerId = DpIdServer;
    // The host's own player is entered here with its fixed id; the others come in through Dispatch
    // as they join.
    PlayerList.clear();
    AddPlayer(playerName, DpIdServer);
}

void TNetwork::CloseHost() {
    SetErrSite(81014);
    if (State != 1)
        return;
    DirectPlay->Close();
    DirectPlay.reset();
    State = -1;
    GameStarted = false;
    PlayerList.clear();
    LocalPlayerId = 0;
}

void TNetwork::AnnounceGameStart() {
    SetErrSite(81015);
    if (State != 1 || GameStarted)
        return;
    // The flag is added to those already set; assigning it alone would drop the ones chosen when
    // hosting began.
    DirectPlay->SetFlags(DirectPlay->Flags() | SessionJoinDisabled);
    GameStarted = true;
}

void TNetwork::SetPlaces(int32_t maxPlayers, int32_t taken) {
    // Negative counts become 0 before the cast, since -1 would turn into 4294967295 places.
    if (State == 1 && DirectPlay)
        DirectPlay->SetPlaces(static_cast<uint32_t>(std::max(maxPlayers, 0)),
                              static_cast<uint32_t>(std::max(taken, 0)));
}

std::unique_ptr<NetSession> TNetwork::KeepStartedSession() {
    if (State != 1)
        return nullptr;
    // Joining is shut off before the players are dropped, so nobody can take a freed place.
    AnnounceGameStart();
    // The loop walks its own copy of the players, because each drop may change the session's list.
    // The host's own player stays.
    const std::vector<NetSessionPlayer> players = DirectPlay->Players();
    for (const NetSessionPlayer &p : players)
        if (p.Id != DpIdServer)
            DirectPlay->DropPlayer(p.Id, NetEndHostClosed);
    // The state is reset by hand because CloseHost would close the session that is being handed
    // over. Moving DirectPlay out leaves it null, as the idle state requires.
    State = -1;
    GameStarted = false;
    PlayerList.clear();
    LocalPlayerId = 0;
    return std::move(DirectPlay);
}

uint16_t TNetwork::HostPort() const {
    return State == 1 ? DirectPlay->Port() : 0;
}

void TNetwork::StartTimer() {
    timerRunning_ = true;
    // Counting from now puts the next pass a full SearchPeriodMs away; callers that want one at
    // once run EnumSessionsNow themselves.
    lastPass_ = GetTickCount();
}

void TNetwork::StartSessionSearch(const std::string &address, uint16_t port) {
    SetErrSite(81016);
    if (State != -1)
        return;
    uint32_t parsed = 0;
    // The address is checked before a session is created, so a bad one leaves the object idle. An
    // empty address skips the check.
    if (!address.empty() && !ParseIPv4(address, parsed)) {
        LastError = NetErrAddress;
        return;
    }
    auto session = std::make_unique<NetSession>(GameApplicationId, Options);
    if (!session->OpenClient()) {
        LastError = NetErrCreate;
        return;
    }
    DirectPlay = std::move(session);
    // A short form ("127.1") is searched at its full address.
    searchAddress_ = address.empty() ? std::string() : IPv4Text(parsed);
    searchPort_ = port;
    // The first query goes out at once instead of one timer period later.
    EnumSessionsNow();
    State = 0;
    StartTimer();
}

void TNetwork::StopSessionSearch() {
    SetErrSite(81017);
    if (State != 0)
        return;
    // LeaveSession works only while State is 0, so it must run before the state changes. It also
    // restarts the timer, which is why the timer is stopped after it.
    if (Joined)
        LeaveSession();
    State = -1;
    timerRunning_ = false;
    DirectPlay.reset();
    PlayerList.clear();
    Sessions.clear();
}

void TNetwork::JoinSession(int32_t index, const std::string &playerName) {
    SetErrSite(81018);
    if (State != 0 || Joined || index < 0 || index >= SessionCount())
        return;
    // No pass may replace the list while a join is under way. A refused join starts the timer
    // again and keeps the list; after a successful one the timer stays off until LeaveSession.
    timerRunning_ = false;
    const TSession target = Sessions[static_cast<size_t>(index)];
    uint32_t reason = 0;
    if (!DirectPlay->Join(target, playerName, reason)) {
        LastError = NetErrJoin;
        LastResult = reason;
        StartTimer();
        return;
    }
    Joined = true;
    PlayerName = playerName;
    LocalPlayerId = DirectPlay->LocalPlayerId();
    Sessions.clear();
    RefreshPlayers();
}

// Goes back to searching, not to idle: State stays 0 and DirectPlay is kept, so the timer can go
// on asking at the same address. The list starts empty and fills from later passes.
void TNetwork::LeaveSession() {
    SetErrSite(81019);
    if (State != 0)
        return;
    DirectPlay->Leave();
    Sessions.clear();
    PlayerList.clear();
    StartTimer();
    Joined = false;
    GameStarted = false;
    LocalPlayerId = 0;
}

// Rebuilds the list from recent answers, then sends the next query, so an answer shows up one pass
// after it was asked for. If the query fails, Sessions keeps its old content and no change is
// reported.
void TNetwork::EnumSessionsNow() {
    SetErrSite(81020);
    if (EnumSessionsBusy || !DirectPlay)
        return;
    EnumSessionsBusy = true;
    FoundSessions.clear();
    bool changed = false;
    // Answers arrive between passes: a pass lists what answered lately (only sessions that take
    // players), then asks again.
    const uint32_t window = std::max<uint32_t>(3 * SearchPeriodMs, 1500);
    UnjoinableSessions.clear();
    for (const NetSessionAnswer &a : DirectPlay->Answers(window))
        ((a.Flags & SessionJoinDisabled) == 0 && a.CurrentPlayers < a.MaxPlayers ? FoundSessions
                                                                                 : UnjoinableSessions)
            .push_back(a);
    if (!DirectPlay->SendQuery(searchAddress_, searchPort_)) {
        LastError = NetErrEnumSessions;
        FoundSessions.clear();
    } else {
        // Equal sizes are not enough: one session may have ended as another appeared, so each
        // found one is also looked up in the old list. Order alone is no change.
        changed = FoundSessions.size() != Sessions.size();
        for (const TSession &f : FoundSessions)
            if (std::none_of(Sessions.begin(), Sessions.end(),
                             [&](const TSession &s) { return SameSession(f, s); }))
                changed = true;
        if (changed)
            Sessions = FoundSessions;
    }
    FoundSessions.clear();
    EnumSessionsBusy = false;
    // The callback comes last, when the list is complete and the busy flag is down, so it may
    // start another pass or a join.
    if (changed && OnListChange)
        OnListChange();
}

void TNetwork::TimerTick() {
    if (State != 0 || !DirectPlay)
        return;
    DirectPlay->Service();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // is 512 ms.
    if (timerRunning_ && GetTickCount() - lastPass_ >= SearchPeriodMs) {
        lastPass_ = GetTickCount();
        EnumSessionsNow();
    }
}

void TNetwork::NetSend(DPID toId, const void *data, uint32_t size, uint32_t, uint32_t, bool guaranteed,
                       bool noCompleteMessage, uint32_t *messageId) {
    SetErrSite(81021);
    if (State == -1 || (State == 0 && !Joined))
        return;
    // The number is used up and reported even if the send then fails; priority and timeout are
    // ignored. The completion is only queued here, so OnSendComplete never runs inside NetSend.
    const uint32_t id = nextMessageId_++;
    if (messageId != nullptr)
        *messageId = id;
    if (!DirectPlay->Send(toId, data, size, guaranteed)) {
        LastError = NetErrSend;
        return;
    }
    if (!noCompleteMessage)
        sendCompletes_.push_back({toId, id});
}

int32_t TNetwork::NetMessageCount() {
    SetErrSite(81022);
    if (!DirectPlay || LocalPlayerId == 0)
        return 0;
    DirectPlay->Service();
    return static_cast<int32_t>(
        std::min<size_t>(DirectPlay->EventCount() + sendCompletes_.size(), INT32_MAX));
}

int32_t TNetwork::NetSendQueueLength(DPID toId) {
    SetErrSite(81023);
    if (!DirectPlay || LocalPlayerId == 0)
        return 0;
    return static_cast<int32_t>(std::min<size_t>(DirectPlay->SendQueueLength(toId), INT32_MAX));
}

// Updates the object's own state first and calls the callback second, so a callback sees the
// player list with the change made.
void TNetwork::Dispatch(NetSessionEvent &event, bool &data, bool &stop) {
    switch (event.Kind) {
    case NetSessionEventKind::PlayerJoined:
        AddPlayer(event.Name, event.PlayerId);
        if (OnJoinPlayer)
            OnJoinPlayer(event.PlayerId);
        // A host admits a new player before anything it sent is handed over: its messages wait for
        // the next pass.
        stop = State == 1;
        break;
    case NetSessionEventKind::PlayerLeft:
        RemovePlayer(event.PlayerId);
        if (OnPlayerQuit)
            OnPlayerQuit(event.PlayerId);
        break;
    case NetSessionEventKind::HostQuit:
        LastResult = event.Reason;
        // Leaving first means OnServerQuit finds the object searching again. A lost session is
        // only reported: its handler must call LeaveSession or StopSessionSearch itself.
        LeaveSession();
        if (OnServerQuit)
            OnServerQuit();
        break;
    case NetSessionEventKind::SessionLost:
        LastResult = event.Reason;
        if (OnSessionLost)
            OnSessionLost();
        break;
    case NetSessionEventKind::GameStarted:
        GameStarted = true;
        if (OnGameStart)
            OnGameStart();
        break;
    case NetSessionEventKind::Data:
        // Without a handler the message is dropped and does not count as data.
        if (OnDataRecieve) {
            data = true;
            OnDataRecieve(event.PlayerId, event.Data.data(), static_cast<int32_t>(event.Data.size()));
        }
        break;
    }
}

// Handles at most maxCount items, completions and events together, and returns true if a data
// message was handed out. With maxCount 2 and five completions, two are reported, three are kept
// and no event is read.
bool TNetwork::ReceiveNetMessages(int32_t maxCount) {
    SetErrSite(81024);
    if (State == -1 || (State == 0 && !Joined) || !DirectPlay)
        return false;
    DirectPlay->Service();
    bool data = false, stop = false;
    int32_t handled = 0;
    // Sends finished since the last pass are reported first.
    std::vector<SendComplete> completes;
    // Swapping gives the loop its own vector, so a callback that sends again can append to
    // sendCompletes_ without disturbing it.
    completes.swap(sendCompletes_);
    for (const SendComplete &c : completes) {
        if (handled >= maxCount) {
            sendCompletes_.push_back(c);
            continue;
        }
        ++handled;
        if (OnSendComplete)
            OnSendComplete(c.To, c.Id, 0);
    }
    NetSessionEvent event;
    // DirectPlay is tested on each round because a callback may have closed the session.
    while (!stop && handled < maxCount && DirectPlay && DirectPlay->NextEvent(event)) {
        ++handled;
        Dispatch(event, data, stop);
    }
    return data;
}

void TNetwork::Flush() {
    if (DirectPlay)
        DirectPlay->Flush();
}

void TNetwork::Service() {
    if (DirectPlay)
        DirectPlay->Service();
}

void TNetwork::AddPlayer(const std::string &name, DPID id) {
    // A full list ignores the newcomer; ids already present are not looked for.
    if (PlayerCount() < MaxPlayers)
        PlayerList.push_back({name, id});
}

void TNetwork::RemovePlayer(DPID id) {
    const int32_t i = FindPlayerIndex(id);
    if (i >= 0)
        PlayerList.erase(PlayerList.begin() + i);
}

int32_t TNetwork::FindPlayerIndex(DPID id) const {
    for (size_t i = 0; i < PlayerList.size(); ++i)
        if (PlayerList[i].Id == id)
            return static_cast<int32_t>(i);
    return -1;
}

void TNetwork::DropPlayer(DPID id) {
    SetErrSite(81025);
    if (State == 1)
        DirectPlay->DropPlayer(id);
}

void TNetwork::AdmitPlayer(DPID id) {
    if (State == 1)
        DirectPlay->Admit(id);
}

void TNetwork::RefreshPlayers() {
    SetErrSite(81026);
    if (EnumPlayersBusy || !DirectPlay)
        return;
    EnumPlayersBusy = true;
    // The list is rebuilt from the session's own players, which after a join includes those who
    // were there before.
    PlayerList.clear();
    for (const NetSessionPlayer &p : DirectPlay->Players())
        AddPlayer(p.Name, p.Id);
    EnumPlayersBusy = false;
}

void TNetwork::CollectPlayerAddresses(DPID id) {
    SetErrSite(81027);
    // Old addresses go first, so a failed lookup cannot leave those of another player.
    Addresses.clear();
    if (!DirectPlay)
        return;
    Addresses = DirectPlay->PlayerAddresses(id);
    if (Addresses.empty())
        LastError = NetErrPlayerAddress;
}

int32_t TNetwork::AddressCount() const {
    // While idle the count is 0 even if Addresses still holds an earlier result, and AddressAt
    // then returns an empty string.
    return State == -1 ? 0 : static_cast<int32_t>(Addresses.size());
}

std::string TNetwork::AddressAt(int32_t index) const {
    if (State == -1 || index < 0 || index >= AddressCount())
        return {};
    return Addresses[static_cast<size_t>(index)];
}
