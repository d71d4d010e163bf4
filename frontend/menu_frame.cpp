// One menu frame: the 2-D drawing space, the background scene, the current screen, the pointer and the
// tooltip (or "Loading..." when a game starts), then the picture is shown or kept for a transition, and a
// requested game starts: a single-player level, the host's first or next map of a match, or (by the
// host's game start) a client's level.
#include "frontend/menu.h"

#include <algorithm>

#include "core/ascii_case.h"
#include "core/debug_form.h"
#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/players.h"
#include "core/settings.h"
#include "core/tutorial.h"
#include "core/window_layout.h"
#include "data/map_loader.h"
#include "data/texture_list.h"
#include "frontend/current_save.h"
#include "frontend/display_switch.h"
#include "frontend/level_roster.h"
#include "frontend/lobby.h"
#include "frontend/menu_scene.h"
#include "frontend/menu_sounds.h"
#include "frontend/network_screens.h"
#include "frontend/texts.h"
#include "frontend/tooltip.h"
#include "media/music.h"
#include "media/sound.h"
#include "net/network.h"
#include "platform/gl.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "render/draw_game.h"
#include "render/draw_pass.h"
#include "render/draw_record.h"
#include "render/font_text.h"
#include "render/gl_context.h"
#include "world/world_tint.h"

std::string LevelFileName;
uint8_t FirstGameStart = 0;
uint8_t ColorDepthRequest = 0;
uint8_t RestoreMenuResolution = 0;
int32_t LevelInPlay = -1;
std::string MapInPlay;

namespace {

// Leaving the menu for the game: the first game step runs at once.
void EnterGame() {
    InMenu = 0;
    ResetInputState();
    FrameTicks = 1;
    MenuNeedsInit = 1;
    UpdateWorldTint();
    GameFrame();
}

void StartSinglePlayerGame() {
    LocalPlayer1 = 0;
    LocalPlayer2 = -1;
    LevelInPlay = LevelFileName == "tutorial" ? SinglePlayerTutorial : CurrentSave.Level;
    if (LevelFileName == "tutorial") {
        TutorialStart();
        LevelFileName = DataPath + "tutorial";
    }
    PlayStartSound();
    SaveGameIni();
    FreeMenuSetTextures();
    TextureList.LoadTextures("Game_Menu_Single", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
    if (!LoadMap(LevelFileName, true, true, false)) {
        // No level starts on a map that did not load: the player learns which map and why, and the
        // menu comes back with its pictures.
        ShowMessageBox(MessageBoxKind::Error, "Umbrathorn - Duskvorth", MapLoadFailure);
        TutorialReset();
        FreeLevelTextures();
        LoadMenuTextures(1);
        MenuNeedsInit = 1;
        return;
    }
    StartSinglePlayerLevel(CurrentSave, CurrentSave.Level);
    EnterGame();
    StartTransition();
    Draw_Game();
}

// The campaign level of a map file, or -1.
int32_t CampaignLevelOf(const std::string &map) {
    for (int i = 0; i < CampaignLevelCount; ++i)
        if (LowerAscii(std::string(BuiltInMapFiles[i]) + ".mpk") == LowerAscii(map))
            return i;
    return -1;
}

void LoadPanelAtlas() {
    TextureList.LoadTextures(SplitScreen ? "Game_Menu_Split" : "Game_Menu_Single", GL_LINEAR, 1.0f, 1.0f,
                             PakGraphics);
}

// The map of a network game: false, with the player told why and the menu pictures back, when it did not
// load.
bool LoadNetworkMap(const std::string &map) {
    MapInPlay = map;
    LevelInPlay = CampaignLevelOf(map);
    if (LoadMap(DataPath + map, true, true, false))
        return true;
    ShowMessageBox(MessageBoxKind::Error, "Umbrathorn - Duskvorth", MapLoadFailure);
    NetHoldState = 0;
    FreeLevelTextures();
    LoadMenuTextures(1);
    InMenu = 1;
    MenuNeedsInit = 1;
    return false;
}

// The host's start of a map of the play list: the first of the series, or the next one. The host loads
// the map before its clients are told to: a map that does not load leaves everyone where they are.
void StartHostGame(bool first) {
    const std::string map = first ? PlayList.Entries[0].FileName : CurrentPlayListMap();
    // A name the game start cannot carry starts nothing.
    if (map.empty() || map.size() > GameStartNameLength)
        return;
    if (first) {
        PlayList.GamesPlayed = 0;
        SaveCurrentMapList();
        SaveGameIni();
    }
    // Nothing in this game asks for lock-step.
    LockstepMode = 0;
    FreeMenuSetTextures();
    if (first && SplitScreen && GameConfig.Split1024)
        SwitchResolution(true);
    LoadPanelAtlas();
    ServiceNetworkDuringWork();
    if (!LoadNetworkMap(map))
        return;
    if (first) {
        // Alone with computer players (or split screen), the game needs no session; its port still tells
        // who comes that the game has started.
        if (CountNetPlayers() == 0)
            FreeNetworkPlayingAlone();
        if (NetObject != nullptr)
            NetObject->AnnounceGameStart();
    }
    RebuildLobbyList();
    ResetAllNetPlayers();
    HoldLevelForClients();
    SendGameStart(map);
    CreateLobbyPlayers();
    if (first)
        CopyLobbySettings();
    else
        CopyHeroRecords();
    EnterGame();
    LockstepReady = ServerSendFrames(true) ? 1 : 0;
    if (NetClientCount > 0)
        ShowLoadingScreen();
    // The display has just changed its size: the picture before it does not fit.
    if (first && SplitScreen && GameConfig.Split1024)
        StartTransitionFromBlack();
    else
        StartTransition();
    Draw_Game();
}

// The start requested by a screen.
void StartRequestedGame() {
    TutorialReset();
    const bool split = NetGame && SplitScreen;
    ViewPortWidth = split ? SplitViewWidth : GameViewWidth;
    ViewPortHeight = split ? SplitViewHeight : GameViewHeight;
    StartGameRequest = 0;
    OneStepNext = 1;
    if (!NetGame)
        StartSinglePlayerGame();
    else if (IsServer)
        StartHostGame(FirstGameStart != 0);
    // A client loads its level in the handling of the host's game start.
}

void DrawMenuPicture() {
    SetMenuDrawingSpace();
    BoundTexture = -1;
    DrawMenuScene(); // clears the window first, unless a kept picture of the scene covers it
    DrawPass = TDrawPass::Screen;
    SetTooltip("", "");
    MenuScreens();
    if (Form2.CheckBox8)
        DrawText("FPS: " + std::to_string(FPSValue), 5, 25, 255, 255, 255, 100);
    if (StartGameRequest) {
        DrawLoadingText();
    } else if (!MenuNeedsInit) {
        DrawPointer(LocalPlayer1);
        DrawTooltip();
    }
    DrawPass = TDrawPass::Other;
    gl.Finish();
}

} // namespace

void RequestSinglePlayerStart(bool Tutorial) {
    const int level = std::min<int>(CurrentSave.Level, CampaignLevelCount - 1);
    LevelFileName = Tutorial ? std::string("tutorial") : DataPath + BuiltInMapFiles[level] + ".mpk";
    StartGameRequest = 1;
    NetGame = 0;
}

void StartNetworkClientGame(const std::string &MapFile) {
    StopMusic();
    StopAllSounds();
    PlayStartSound();
    SaveGameIni();
    NetGame = 1;
    IsServer = 0;
    ResetNetFlags();
    // The "Loading..." picture.
    StartGameRequest = 1;
    MenuFrame();
    InMenu = 0;
    FreeMenuSetTextures();
    if (SplitScreen && GameConfig.Split1024)
        SwitchResolution(true);
    // The host waits for this load with its session's time-out running: the session is kept alive
    // between the steps too.
    LoadPanelAtlas();
    ServiceNetworkDuringWork();
    if (!LoadNetworkMap(MapFile)) {
        LeaveNetworkGame();
        MenuState = msMultiplayer;
        return;
    }
    ServiceNetworkDuringWork();
    CreateLobbyPlayers();
    ServiceNetworkDuringWork();
    WaitingForPlayers = 1;
    NetHoldState = 1;
}

void MenuFrame() {
    P1Pal = 0;
    ChatInput = 0;
    BeginDrawRecord();
    if (CanDraw()) {
        DrawMenuPicture();
        // The frame after a screen change is the target of its transition, which is not shown.
        if (MenuNeedsInit) {
            MenuNeedsInit = 0;
            CaptureScreenTexture();
        } else {
            SwapGameWindow();
            PresentDrawRecord();
        }
    }
    if (StartGameRequest)
        StartRequestedGame();
    LastKey = 0;
    if (ColorDepthRequest)
        ToggleColorDepth();
    if (RestoreMenuResolution) {
        RestoreMenuResolution = 0;
        SwitchResolution(false);
        LoadMenuTextures(true);
    }
}
