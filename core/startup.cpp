/*
 * Carries the program from the creation of its window to its end. FormCreate settles the folders
 * and settings, then either ends the game for want of data or goes on to InitSystem, which tries
 * the display mode and starts Timer1. The first tick's loading is cut into a queue of steps:
 * BeginGameStartup fills it, GameStartupStep takes one step from its front, and FinishGameStartup
 * empties it. The close events lead to ShutdownGame, which takes things down in a fixed order and
 * uses what start-up left in globals, such as the screen saver's former state and the display
 * size.
 */
#include "core/startup.h"

#include "core/command_line.h"
#include "core/err_sites.h"
#include "core/font_map.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/joystick.h"
#include "core/main_loop.h"
#include "core/map_catalogue.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/startup_timeline.h"
#include "core/sysinfo.h"
#include "core/window_layout.h"
#include "data/game_graphics.h"
#include "data/paks.h"
#include "data/texture_list.h"
#include "frontend/menu.h"
#include "media/replay.h"
#include "media/sound.h"
#include "media/sound_time.h"
#include "media/video.h"
#include "net/network.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/net_address.h"
#include "platform/window.h"
#include "render/gl_context.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>

uint8_t ShutdownDone = 0;
// Written by DisableScreenSaver and read by RestoreScreenSaver; until the first has run, the
// second would turn the saver off.
uint32_t SaverWasActive = 0;
TDisplayMode DisplayModeRec;
std::vector<uint16_t> RefreshRates;
// Kept equal to RefreshRates.size() by ListRefreshRates; change the two together.
int32_t RefreshRateCount = 0;
std::string ComputerName;
std::string LocalIP;
bool LoadingPanelVisible = false;
bool MainFormClosed = false;
bool KeepWindowed = false;
std::vector<std::string> ShutdownTrace;
HostNameSource ReadHostName = &LocalHostName;

namespace {
// Keeps the trailing slash, so a file name can be appended directly: "/opt/game/run" gives
// "/opt/game/", and a bare "run" gives "./".
std::string FolderOf(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The game's paths end in a backslash; on Linux the folder comes with slashes, which the file layer
// takes as they are.
std::string WithBackslash(std::string folder) {
    // An empty folder becomes a lone backslash, and back() is not reached for it.
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
        folder += '\\';
    return folder;
}
// Why the game cannot start with the data folder it found; empty when it can.
std::string DataFolderProblem(const std::string &besideProgram) {
    // Existence is tested before readability, so that a missing folder and a forbidden one get
    // different messages.
    const std::string native = NativePath(DataPath);
    if (!DirExists(native))
        return "No data folder: neither " + NativePath(besideProgram) + " nor " + native + " exists.";
    if (!FolderReadable(native))
        return "The data folder " + native + " cannot be read.";
    return {};
}
} // namespace

void FormCreate() {
    SetErrSite(1);
    Randomize();
    GameVersion = 200;
    PlayIntroVideo = 1;
    SoundEnabled = 1;
    ShowSystemCursor(false);
    InitGameClock();
    // Runs before the data check: the early end below also goes through ShutdownGame, which puts
    // back the saver state recorded here.
    DisableScreenSaver();
    // Only the exact value "1" counts, and it must be read before InitSystem, whose SetDisplayMode
    // looks at KeepWindowed.
    if (const char *v = std::getenv("DUSKVORTH_WINDOWED"); v != nullptr && std::strcmp(v, "1") == 0)
        KeepWindowed = true;

    ExeName = ExecutablePath();
    DataPath = WithBackslash(FolderOf(ExeName)) + "data\\";
    // Kept because DataPath may be replaced on the next lines, and the message has to name both
    // places that were tried.
    const std::string besideProgram = DataPath;
    if (!DirExists(NativePath(DataPath)))
        DataPath = DefaultDataPath;
    const std::string dataProblem = DataFolderProblem(besideProgram);
    PakPath = DataPath;
    MusicPakName = PakPath + "02";
    ChooseUserFolders(FolderOf(ExeName));
    MakeDir(NativePath(UserDataFolder() + "MapLists"));
    GameIniPath = UserFolder() + "game.ini";

    // Loaded even when the data is missing, since closing the form below reaches SaveGameIni.
    LoadGameIni();
    // Without its data the window would stay black and deaf to clicks: the player is told why, in a
    // message box (and on the terminal), and the game ends.
    if (!dataProblem.empty()) {
        ShowMessageBox(MessageBoxKind::Error, "Umbrathorn - Duskvorth",
                       dataProblem +
                           " The game cannot start without its pictures, maps and sounds: they belong in "
                           "a folder named \"data\" beside the program (./run.sh writes them into "
                           "build/data/). The game ends now.");
        StartupAborted = 1;
        // Runs the whole shut-down although InitSystem has not run; returning afterwards leaves
        // Timer1 disabled.
        CloseMainForm();
        return;
    }
    InitSystem();
}

void InitSystem() {
    SetErrSite(2);
    NetGame = 0;
    CreateSysInfo();
    GetComputerIdentity();
    // The result is not looked at: start-up goes on whether or not a full-screen mode was taken.
    // The timer is enabled after it, so that no tick comes before the mode has been tried.
    SetDisplayMode(800, 600);
    Timer1.SetEnabled(true);
}

namespace {
// The first tick's loading that waits while the intro plays, a step at a time, each with the stage it
// ends (or none).
struct TStartupStep {
    std::function<void()> Run;
    const char *Ends = nullptr;
    bool BeforePicture = false; // the intro needs it before its first picture
};
// Run strictly from front to back; empty means that nothing is left to load.
std::deque<TStartupStep> PendingStartup;

void QueueStartupLoading() {
    // A second start must not add its steps behind those left from an earlier one.
    PendingStartup.clear();
    // The sound engine first: the intro's sound plays on its device.
    PendingStartup.push_back({[] { StartSoundEngine(); }, "sound device", true});
    PendingStartup.push_back({[] { LoadSoundCatalogue(); }, "sound archive and catalogue"});
    for (std::function<void()> &step : StartupGraphicsSteps())
        PendingStartup.push_back({std::move(step), nullptr});
    // The last graphics step carries the stage's name, so the timeline shows one line for all the
    // graphics together.
    PendingStartup.back().Ends = "start-up graphics";
    PendingStartup.push_back({[] { ScanExtraMaps(); }, "maps registered"});
    PendingStartup.push_back({[] { LoadMapList(MapListName); }, "last play list"});
}
} // namespace

void GameStartup() {
    BeginGameStartup();
    FinishGameStartup();
}

void BeginGameStartup() {
    SetErrSite(3);
    ClearGraphicsSetFrameCounts();
    InitKeyQueues();
    InitHeroTables();
    CreateJoystick();
    InitWindowLayout();
    ShowLoadingPanel();
    MarkStartupStage("input, joystick and window layout");
    OpenDataPaks();
    MarkStartupStage("data paks opened");
    QueueStartupLoading();
}

bool GameStartupStep(bool PictureShown) {
    // Only the front step is looked at, so a step that may wait also holds back those behind it.
    // Before the first picture the first call starts the sound engine and returns true; the next
    // finds the sound catalogue in front and returns false until PictureShown is true.
    if (PendingStartup.empty() || (!PictureShown && !PendingStartup.front().BeforePicture))
        return false;
    SetErrSite(3);
    // The step is moved out and removed before it runs, so it no longer depends on the queue while
    // it works and cannot be taken a second time.
    const TStartupStep step = std::move(PendingStartup.front());
    PendingStartup.pop_front();
    step.Run();
    if (step.Ends != nullptr)
        MarkStartupStage(step.Ends);
    return true;
}

void FinishGameStartup() {
    // Passing true lifts the wait for the picture, so the loop stops only at an empty queue; with
    // nothing pending it does nothing.
    while (GameStartupStep(true)) {
    }
}

void LoadGameTextures() {
    SetErrSite(6);
    OpenDataPaks();
    LoadStartupGraphics();
    ScanExtraMaps();
}

void ShowLoadingPanel() {
    ShowSystemCursor(false);
    LoadingPanelVisible = true;
    DrawLoadingPanel();
}

void HideLoadingPanel() {
    // Clears the flag only: nothing is redrawn and the system cursor stays as it was.
    LoadingPanelVisible = false;
}

void ReloadMenuFont(bool ReloadCached) {
    SetErrSite(7);
    // The font comes before its map and the scene comes last; ReloadCached decides only how the
    // textures in between are brought in.
    LoadMenuFont();
    BuildFontMap();
    if (ReloadCached)
        LoadMenuTextures(true);
    else
        CacheMenuTextures();
    LoadMenuScene();
}

void ListRefreshRates(int32_t Width, int32_t Height, int32_t Depth) {
    SetErrSite(8);
    RefreshRates.clear();
    // The upper limit keeps the cast to 16 bits from wrapping, and modes without a stated rate are
    // left out. Matching modes at 75, 60, 60 and 0 Hz end as {60, 75} with a count of 2.
    for (const TDisplayMode &m : ListDisplayModes())
        if (m.Width == Width && m.Height == Height && m.BitsPerPixel == Depth && m.RefreshRate > 0 &&
            m.RefreshRate <= 65535)
            RefreshRates.push_back(static_cast<uint16_t>(m.RefreshRate));
    // std::unique drops only neighbouring duplicates, so the list must be sorted first;
    // SetDisplayMode relies on the ascending order too.
    std::sort(RefreshRates.begin(), RefreshRates.end());
    RefreshRates.erase(std::unique(RefreshRates.begin(), RefreshRates.end()), RefreshRates.end());
    RefreshRateCount = static_cast<int32_t>(RefreshRates.size());
}

bool SetDisplayMode(int32_t Width, int32_t Height) {
    SetErrSite(9);
    if (GameConfig.ColorDepth != 16 && GameConfig.ColorDepth != 32)
        GameConfig.ColorDepth = 16;
    // Recorded before any mode is tried, so the size holds in a window as well; RestoreDisplayMode
    // passes it on later.
    GameConfig.DisplayWidth = Width;
    GameConfig.DisplayHeight = Height;
    DisplayModeRec = {Width, Height, GameConfig.ColorDepth, 0};
    // False means that no full-screen mode was set, which is the wanted outcome here and not a
    // failure.
    if (KeepWindowed)
        return false;
    ListRefreshRates(Width, Height, GameConfig.ColorDepth);
    // Highest rate first: with {60, 75} it tries 75 Hz, then 60. With no rates listed the loop is
    // skipped and the other colour depth gets its one try.
    for (int i = RefreshRateCount - 1; i >= 0; --i) {
        DisplayModeRec.RefreshRate = RefreshRates[static_cast<size_t>(i)];
        if (SetFullScreenMode(DisplayModeRec))
            return true;
    }
    // The other depth, once at 60 Hz. A display that takes neither keeps the depth in use: the drawing
    // context is made with it, and the options show it.
    const int32_t inUse = GameConfig.ColorDepth;
    GameConfig.ColorDepth = inUse == 16 ? 32 : 16;
    DisplayModeRec = {Width, Height, GameConfig.ColorDepth, 60};
    bool ok = SetFullScreenMode(DisplayModeRec);
    if (!ok)
        GameConfig.ColorDepth = inUse;
    ShowSystemCursor(false);
    return ok;
}

void RestoreDisplayMode() {
    SetErrSite(10);
    RestoreDesktopMode(GameConfig.DisplayWidth, GameConfig.DisplayHeight);
}

void DisableScreenSaver() {
    // The state must be read before the saver is turned off. A second call would record the saver
    // as already off, and the restore would then leave it off.
    SaverWasActive = ScreenSaverEnabled() ? 1 : 0;
    SetScreenSaverEnabled(false);
}

void RestoreScreenSaver() {
    SetScreenSaverEnabled(SaverWasActive != 0);
}

void GetComputerIdentity() {
    SetErrSite(11);
    // At most 15 characters are kept: "LIVINGROOM-DESKTOP" becomes "LIVINGROOM-DESK".
    ComputerName = ReadHostName().substr(0, 15);
    // GetLocalIP leaves the address untouched when there is no host name, so an old one is cleared
    // first; an empty LocalIP then stands for failure and the result need not be checked.
    LocalIP.clear();
    std::string host;
    GetLocalIP(host, LocalIP);
}

bool GetLocalIP(std::string &HostName, std::string &Address) {
    SetErrSite(12);
    HostName = ReadHostName();
    if (HostName.empty())
        return false;
    Address = LocalIPv4Address();
    return !Address.empty();
}

void ShutdownGame() {
    SetErrSite(13);
    if (ShutdownDone)
        return;
    // Set before the first step, so that a call arriving while the shut-down is under way returns
    // at once.
    ShutdownDone = 1;
    // Stopped first, so that no tick works with what the later steps take down. Each trace entry
    // is added after its step, so the last entry names the last step that finished.
    Timer1.SetEnabled(false);
    ShutdownTrace.push_back("timer");
    WriteNetStatsLog(UserDataFolder() + "CL_Info.txt");
    ShutdownTrace.push_back("netstats");
    StopAllSounds();
    StopMusic();
    FreeVideoPlayer();
    CloseRecording();
    FinishSoundFades();
    ShutdownTrace.push_back("sound");
    NetworkShutdown();
    ShutdownTrace.push_back("network");
    SaveGameIni();
    ShutdownTrace.push_back("ini");
    // The drawing context is closed while the game's display mode is still set; the desktop mode
    // comes back after it.
    CloseOpenGL();
    ShutdownTrace.push_back("opengl");
    RestoreDisplayMode();
    ShutdownTrace.push_back("display");
    RestoreScreenSaver();
    ShutdownTrace.push_back("screensaver");
}

void FormCloseQuery() {
    ShutdownGame();
}
void FormClose() {
    ShutdownGame();
}

void CloseMainForm() {
    // The second of these calls returns at the ShutdownDone check. MainFormClosed is set last, so
    // the message loop is told to end only after the shut-down is through.
    FormCloseQuery();
    FormClose();
    MainFormClosed = true;
}
