#include "core/network_aid.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "core/ascii_case.h"
#include "core/game_state.h"
#include "core/join_steps.h"
#include "core/main_loop.h"
#include "core/map_catalogue.h"
#include "core/players.h"
#include "core/settings.h"
#include "core/startup.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_sounds.h"
#include "frontend/message_log.h"
#include "frontend/texts.h"
#include "media/music.h"
#include "media/sound.h"
#include "media/video.h"
#include "net/chat.h"
#include "net/network.h"
#include "net/session_object.h"
#include "platform/clock.h"
#include "platform/net_address.h"
#include "platform/terminal_text.h"

namespace {

std::vector<int32_t> HostLevels;
int32_t ClientsToWaitFor = 1, ComputersToAdd = 0;
int64_t EndLevelTicks = 0;
std::string JoinAddress;
uint16_t JoinPort = 0;
// The join's way to a game: the name looked up, then the search at the address, each given up after
// JoinGiveUpMs (the time a silent peer is lost after); done once joined or given up.
TJoinSteps JoinSteps{[] { return RelayClock(); }};
uint32_t JoinGiveUpMs = 0;
int64_t TicksInLevel = 0;
bool ExitScheduled = false;
bool LevelEntered = false;
int64_t LevelEnteredTick = 0;
bool HostRefused = false;
// This run joins a game (--join).
bool JoinRun = false;
// The game could not be hosted, or the host refused the join: the program ends at once.
bool NetStartFailed = false;
// The results screen has been told on the terminal.
bool ResultsTold = false;
// Host: the players of client computers in the level, and those whose controls any input ever moved.
std::set<int32_t> ClientPlayers, SteeredPlayers;
// What was told of the message log and of the level's typed lines.
uint64_t ToldLogLines = 0, ToldLevelLines = 0;

void EndAfterNetStartFailure() {
    if (NetStartFailed)
        return;
    NetStartFailed = true;
    TickCalls.CloseMainForm();
}

// In place of the intro: what its end does, without the video, and no logo screens.
void SkipIntro() {
    CurrentVideo = 5;
    VideoFinished();
    SkipLogos();
}

// One game of a campaign level appended to the play list, as the map browser would add it; false when the
// network game does not list its map.
bool AddCampaignLevel(int32_t level) {
    const int16_t world = static_cast<int16_t>(level / 5);
    const std::string file = LowerAscii(std::string(BuiltInMapFiles[level]) + ".mpk");
    const int16_t before = PlayList.TotalGames;
    for (int m = 0; m < MapsInWorld(WorldTable[world]); ++m)
        if (LowerAscii(WorldTable[world].Files[m]) == file)
            AddPlayListMap(world, static_cast<int16_t>(m));
    CountPlayListGames();
    return PlayList.TotalGames > before;
}

void StartHosting(uint16_t) {
    SkipIntro();
    if (MainFormClosed || StartupAborted)
        return;
    PlayList.Count = 0;
    PlayList.TotalGames = 0;
    for (int32_t level : HostLevels)
        if (!AddCampaignLevel(level)) {
            // A campaign level whose map the network game does not list: the lobby could never start it.
            std::fprintf(stderr, "duskvorth: --host: level %d is not one of the network game's maps\n",
                         level);
            HostRefused = true;
            CloseMainForm();
            return;
        }
    if (!StartNetSession("Duskvorth", P1Name, false)) {
        EndAfterNetStartFailure();
        return;
    }
    for (int i = 0; i < ComputersToAdd; ++i)
        AddComputerPlayer();
}

int ReadyClients() {
    int n = 0;
    for (int c = 0; c < ClientRecordsInUse(); ++c)
        n += NetClients[c].Connected && NetClients[c].JoinHandled && NetClients[c].Ready ? 1 : 0;
    return n;
}

// The games of the series still to play, as the results screen counts them.
int32_t GamesLeft() {
    return PlayList.TotalGames - PlayList.GamesPlayed;
}

// Names in quotes, one after the other, each through the terminal's gate.
template <typename Names> std::string QuotedNames(int count, Names name) {
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            line += ' ';
        line += TerminalQuoted(name(i));
    }
    return line;
}

std::string LobbyNames() {
    return QuotedNames(LobbySlotsInUse(), [](int s) { return LobbySlots[s].Name; });
}

// Once per results screen: what its summary shows of the series ("results: next "TITLE" left R") and
// the names of its table's rows ("results-table: "NAME" ...").
void TellResults() {
    if (MenuState != msMatchResults) {
        ResultsTold = false;
        return;
    }
    if (ResultsTold)
        return;
    ResultsTold = true;
    const std::string next = GamesLeft() > 0 ? CurrentPlayListTitle() : std::string();
    std::printf("results: next %s left %d\n", TerminalQuoted(next).c_str(), std::max(GamesLeft(), 0));
    std::printf("results-table: %s\n", LobbyNames().c_str());
    std::fflush(stdout);
}

// The lobby's list of names, whenever it changes ("lobby: "NAME" ...").
std::string ToldLobby;
void TellLobby() {
    if (MenuState != msLobby)
        return;
    const std::string names = LobbyNames();
    if (names == ToldLobby)
        return;
    ToldLobby = names;
    std::printf("lobby: %s\n", names.c_str());
    std::fflush(stdout);
}

// The lobby's "Start Game!" once enough clients are ready; the same frame starts the game. On a results
// screen, "P L A Y  N E X T  M A P" once every client is ready again; after the series' last map the host
// quits once its clients have gone.
void HostMenuFrame() {
    if (MenuState == msLobby && NetGame && IsServer && !StartGameRequest &&
        ReadyClients() >= ClientsToWaitFor)
        LobbyStartGame();
    if (MenuState == msMatchResults && NetGame && IsServer && !StartGameRequest && ResultsTold) {
        if (GamesLeft() > 0 && AllClientsReady()) {
            StopMusic();
            StopAllSounds();
            PlayStartSound();
            FirstGameStart = 0;
            StartGameRequest = 1;
        } else if (GamesLeft() <= 0 && CountNetPlayers() == 0) {
            CloseMainForm();
            return;
        }
    }
    MenuFrame();
    TellLobby();
    TellResults();
}

uint16_t JoinSearchPort() {
    return JoinPort != 0 ? JoinPort : NetPort();
}

// Every way a --join run gives up ends the join's watch here, whoever told the reason (the join's own
// steps, a refusal, a host lost or given up in any state): its steps stop, so that the search's time
// running out later tells no second, false reason.
void EndJoinWatch() {
    JoinSteps.Stop();
    JoinByAddressPending = 0;
}

// The join gives up: the search ends, the reason is told, and the program ends with the failure's status.
void GiveUpJoin(const std::string &reason) {
    EndJoinWatch();
    if (NetObject != nullptr)
        NetObject->StopSessionSearch();
    ReportNetStartFailure("--join: " + reason);
}

void SearchJoinAddress(const std::string &address) {
    std::printf("join: searching %s port %u, giving up after %u ms\n", address.c_str(), JoinSearchPort(),
                JoinGiveUpMs);
    std::fflush(stdout);
    NetObject->StartSessionSearch(address, JoinSearchPort());
    if (!NetObject->IsClient()) {
        GiveUpJoin("the search at " + address + " could not start (no network socket)");
        return;
    }
    // The session list's change joins the first session found, as a typed address does.
    JoinByAddressPending = 1;
    JoinSteps.Searching(address, JoinSearchPort());
}

void FollowJoinStep(const TJoinSteps::TStep &step) {
    switch (step.Next) {
    case TJoinSteps::TNext::LookUp:
        std::printf("join: looking up %s, giving up after %u ms\n", TerminalText(JoinAddress).c_str(),
                    JoinGiveUpMs);
        std::fflush(stdout);
        break;
    case TJoinSteps::TNext::Search:
        SearchJoinAddress(step.Address);
        break;
    case TJoinSteps::TNext::GiveUp:
        GiveUpJoin(step.Reason);
        break;
    case TJoinSteps::TNext::Wait:
    case TJoinSteps::TNext::Joined:
        break;
    }
}

void StartJoining(uint16_t) {
    SkipIntro();
    if (MainFormClosed || StartupAborted)
        return;
    StartJoinSearch();
}

// Each tick of a --join run, and each of its menu frames: once a reason to give up was told, the join's
// watch ends; until then its steps are followed (the look-up's answer, the search's join, or the end of
// their time) from the network's tick as well, so that they end at the join even when a level begins
// before the run's first menu frame.
void WatchJoinRun() {
    if (!NetStartFailure.empty())
        EndJoinWatch();
    else if (JoinSteps.Active())
        FollowJoinStep(JoinSteps.Watch(NetObject != nullptr && NetObject->Joined,
                                       NetObject != nullptr && NetObject->SessionCount() > 0));
}

} // namespace

void StartJoinSearch() {
    NetStartFailed = false;
    FreeNetwork();
    CreateNetwork();
    ClearClientInbox();
    ResetNetFlags();
    ConnectionLost = 0;
    InternetClient = 0;
    NetGame = 1;
    IsServer = 0;
    LobbySlotCount = 0;
    MenuState = msJoinGame;
    NetObject->LastError = 0;
    NetStartFailure.clear();
    JoinGiveUpMs = NetObject->Options.TimeoutMaxMs;
    FollowJoinStep(JoinSteps.Begin(JoinAddress, JoinGiveUpMs));
}

namespace {

// The lobby's "I'm Ready!" as soon as the lobby shows, and "Ready To Play Next Map" on a results screen;
// after the series' last map, or once a reason to give up was told (a refused join, a host gone), the
// program ends.
void ClientMenuFrame() {
    WatchJoinRun();
    if (!NetStartFailure.empty()) {
        EndAfterNetStartFailure();
        return;
    }
    if (MenuState == msLobby && NetGame && !IsServer && !ClientReady) {
        ClientReady = 1;
        SendJoinRequest();
    }
    if (MenuState == msMatchResults && NetGame && !IsServer && ResultsTold) {
        if (GamesLeft() <= 0) {
            CloseMainForm();
            return;
        }
        if (!ClientReady) {
            ClientReady = 1;
            SendReady();
        }
    }
    MenuFrame();
    TellLobby();
    TellResults();
}

// Lines of chat as this computer shows them, each told once as it is shown, through the terminal's gate:
// the message log's and the level's typed lines ("chat: NAME: TEXT").
void TellChat() {
    for (const std::string &line : MessageLinesSince(ToldLogLines))
        std::printf("chat: %s\n", TerminalText(line).c_str());
    for (const tGameChat_Item &l : ChatLinesSince(ToldLevelLines)) {
        const TPlayerRec *speaker = PlayerRecordAt(l.Speaker);
        if (l.Phrase == 255 && l.KillKind == 255 && speaker != nullptr)
            std::printf("chat: %s\n", TerminalText(speaker->Name + ": " + l.Text).c_str());
    }
    std::fflush(stdout);
}

bool Steered(const TPlayerRec &p) {
    return p.CtrlSpeed > 0 ||
           std::any_of(std::begin(p.CtrlButtons), std::end(p.CtrlButtons), [](auto b) { return b != 0; }) ||
           std::any_of(std::begin(p.CtrlKeys), std::end(p.CtrlKeys), [](auto k) { return k != 0; });
}

// Host, in a level: the players of client computers whose controls an input moved.
void WatchClientInput() {
    if (!IsServer || InMenu)
        return;
    for (int32_t p : ClientPlayers)
        if (const TPlayerRec *r = PlayerRecordAt(p); r != nullptr && Steered(*r))
            SteeredPlayers.insert(p);
}

// The level as it begins (a network game's is told): its players of client computers, and a quit some
// ticks into it.
void EnterLevel() {
    LevelEntered = true;
    LevelEnteredTick = TickCount;
    if (TicksInLevel > 0 && !ExitScheduled) {
        ExitScheduled = true;
        ExitAfterTicks = TickCount + TicksInLevel;
    }
    ClientPlayers.clear();
    for (int c = 0; IsServer && c < ClientRecordsInUse(); ++c) {
        const tServer_Connection &client = NetClients[c];
        ClientPlayers.insert(client.FirstPlayer);
        if (client.TwoPlayers)
            ClientPlayers.insert(client.SecondPlayer);
    }
    if (NetGame) {
        std::printf("level-entered: map %s local %d\n", TerminalText(MapInPlay).c_str(), LocalPlayer1);
        std::printf("players: %s\n",
                    QuotedNames(PlayersInGame(), [](int p) { return PlayerRecords[p].Name; }).c_str());
        std::fflush(stdout);
    }
}

// The host ends the level as its in-game menu's "Quit Game" does: no winner, the next map of the series.
void EndLevelEarly() {
    ++PlayList.GamesPlayed;
    ServerLevelFlag = 1;
    LevelOver = 1;
    for (int i = 0; i < PlayersInGame(); ++i)
        PlayerRecords[i].LevelWinner = 0;
    LobbySettings.Winner = 255;
    ServerSendFrames(false);
    OneStepNext = 1;
}

int32_t LastPlayerLeftTimer = 0;

// The network tick, watched: a level entered and a player shown as gone are told on the terminal at
// once, for a script that waits for them.
void NetworkTickWatched() {
    NetworkTick();
    // A host with no client plays without a session, its hold waiting for no one: its level is timed here.
    const bool alone = NetGame && IsServer && NetObject == nullptr;
    if (alone)
        CountLevelTime();
    if (InMenu)
        LevelEntered = false;
    else
        ResultsTold = false;
    // In the level once it is shown; a network game's once every computer has loaded it and play runs.
    if (!LevelEntered && !InMenu && (!NetGame || alone || (!NetHoldState && !WaitingForPlayers)))
        EnterLevel();
    WatchClientInput();
    if (LevelEntered && IsServer && EndLevelTicks > 0 && !LevelOver &&
        TickCount - LevelEnteredTick >= EndLevelTicks)
        EndLevelEarly();
    if (PlayerLeftTimer > LastPlayerLeftTimer && NetGame) {
        const TPlayerRec *gone = PlayerRecordAt(PlayerLeftIndex);
        std::printf("player-left: %d %s\n", PlayerLeftIndex,
                    TerminalQuoted(gone != nullptr ? gone->Name : std::string()).c_str());
        std::fflush(stdout);
    }
    LastPlayerLeftTimer = PlayerLeftTimer;
    if (NetGame)
        TellChat();
    if (JoinRun)
        WatchJoinRun();
}

} // namespace

void InstallHostAid(const std::vector<int32_t> &Levels, int32_t WaitClients, int32_t Computers,
                    int64_t EndLevelAfter) {
    HostLevels.clear();
    for (int32_t level : Levels)
        HostLevels.push_back(std::clamp(level, 0, CampaignLevelCount - 1));
    ClientsToWaitFor = WaitClients;
    ComputersToAdd = Computers;
    EndLevelTicks = EndLevelAfter;
    TickCalls.PlayVideo = &StartHosting;
    TickCalls.MenuFrame = &HostMenuFrame;
    TickCalls.NetworkTick = &NetworkTickWatched;
}

bool HostAidRefused() {
    return HostRefused;
}

bool NetAidStartFailed() {
    return NetStartFailed;
}

void InstallJoinAid(const std::string &Address, uint16_t Port) {
    JoinAddress = Address;
    JoinPort = Port;
    JoinRun = true;
    TickCalls.PlayVideo = &StartJoining;
    TickCalls.MenuFrame = &ClientMenuFrame;
    TickCalls.NetworkTick = &NetworkTickWatched;
}

void InstallExitInLevelAid(int64_t Ticks) {
    TicksInLevel = Ticks;
    LevelEntered = false;
    TickCalls.NetworkTick = &NetworkTickWatched;
}

std::string NetAidExitLine(bool host) {
    std::string line;
    if (host) {
        line = "net: lockstep " + std::to_string(LockstepMode) + " steered";
        for (int32_t p : SteeredPlayers) {
            line += ' ';
            line += std::to_string(p);
        }
    } else {
        line = "net: lobby messages in level " + std::to_string(LobbyMessagesInLevel);
    }
    return line;
}
