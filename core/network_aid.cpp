#include "core/network_aid.h"

#include <algorithm>
#include <cstdio>

#include "core/ascii_case.h"
#include "core/game_state.h"
#include "core/main_loop.h"
#include "core/map_catalogue.h"
#include "core/players.h"
#include "core/settings.h"
#include "core/startup.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/texts.h"
#include "media/video.h"
#include "net/chat.h"
#include "net/network.h"

namespace {

int32_t HostLevel = -1, ClientsToWaitFor = 1, ComputersToAdd = 0;
std::string JoinAddress;
uint16_t JoinPort = 0;
int64_t TicksInLevel = 0;
bool LevelEntered = false;
bool HostRefused = false;

// In place of the intro: what its end does, without the video, and no logo screens.
void SkipIntro() {
    CurrentVideo = 5;
    VideoFinished();
    SkipLogos();
}

// The campaign level as the one map of the play list, as the map browser would add it.
void PlayCampaignLevel(int32_t level) {
    const int16_t world = static_cast<int16_t>(level / 5);
    const std::string file = LowerAscii(std::string(BuiltInMapFiles[level]) + ".mpk");
    PlayList.Count = 0;
    for (int m = 0; m < std::min<int>(WorldTable[world].Count, WorldMapCapacity); ++m)
        if (LowerAscii(WorldTable[world].Files[m]) == file)
            AddPlayListMap(world, static_cast<int16_t>(m));
}

void StartHosting(uint16_t) {
    SkipIntro();
    if (MainFormClosed || StartupAborted)
        return;
    PlayCampaignLevel(HostLevel);
    if (PlayList.Count == 0) {
        // A campaign level whose map the network game does not list: the lobby could never start it.
        std::fprintf(stderr, "duskvorth: --host: level %d is not one of the network game's maps\n", HostLevel);
        HostRefused = true;
        CloseMainForm();
        return;
    }
    StartNetSession("Duskvorth", P1Name, false);
    for (int i = 0; i < ComputersToAdd; ++i)
        AddComputerPlayer();
}

int ReadyClients() {
    int n = 0;
    for (int c = 0; c < std::min<int>(NetClientCount, NetClientCapacity); ++c)
        n += NetClients[c].Connected && NetClients[c].JoinHandled && NetClients[c].Ready ? 1 : 0;
    return n;
}

// The lobby's "Start Game!" once enough clients are ready; the same frame starts the game.
void HostMenuFrame() {
    if (MenuState == msLobby && NetGame && IsServer && !StartGameRequest &&
        ReadyClients() >= ClientsToWaitFor)
        LobbyStartGame();
    MenuFrame();
}

void StartJoining(uint16_t) {
    SkipIntro();
    if (MainFormClosed || StartupAborted)
        return;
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
    NetObject->StartSessionSearch(JoinAddress, JoinPort != 0 ? JoinPort : NetPort());
    // The session list's change joins the first session found, as a typed address does.
    JoinByAddressPending = 1;
}

// The lobby's "I'm Ready!" as soon as the lobby shows.
void ClientMenuFrame() {
    if (MenuState == msLobby && NetGame && !IsServer && !ClientReady) {
        ClientReady = 1;
        SendJoinRequest();
    }
    MenuFrame();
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
    // In the level once it is shown; a network game's once every computer has loaded it and play runs.
    if (!LevelEntered && !InMenu && (!NetGame || alone || (!NetHoldState && !WaitingForPlayers))) {
        LevelEntered = true;
        if (TicksInLevel > 0)
            ExitAfterTicks = TickCount + TicksInLevel;
        if (NetGame) {
            std::printf("level-entered: map %s local %d\n", MapInPlay.c_str(), LocalPlayer1);
            std::fflush(stdout);
        }
    }
    if (PlayerLeftTimer > LastPlayerLeftTimer && NetGame) {
        const TPlayerRec *gone = PlayerRecordAt(PlayerLeftIndex);
        std::printf("player-left: %d \"%s\"\n", PlayerLeftIndex, gone != nullptr ? gone->Name.c_str() : "");
        std::fflush(stdout);
    }
    LastPlayerLeftTimer = PlayerLeftTimer;
}

} // namespace

void InstallHostAid(int32_t Level, int32_t WaitClients, int32_t Computers) {
    HostLevel = std::clamp(Level, 0, CampaignLevelCount - 1);
    ClientsToWaitFor = WaitClients;
    ComputersToAdd = Computers;
    TickCalls.PlayVideo = &StartHosting;
    TickCalls.MenuFrame = &HostMenuFrame;
    TickCalls.NetworkTick = &NetworkTickWatched;
}

bool HostAidRefused() {
    return HostRefused;
}

void InstallJoinAid(const std::string &Address, uint16_t Port) {
    JoinAddress = Address;
    JoinPort = Port;
    TickCalls.PlayVideo = &StartJoining;
    TickCalls.MenuFrame = &ClientMenuFrame;
    TickCalls.NetworkTick = &NetworkTickWatched;
}

void InstallExitInLevelAid(int64_t Ticks) {
    TicksInLevel = Ticks;
    LevelEntered = false;
    TickCalls.NetworkTick = &NetworkTickWatched;
}
