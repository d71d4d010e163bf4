#include "core/startup.h"

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/main_loop.h"
#include "core/random.h"
#include "media/sound.h"
#include "net/network.h"
#include "platform/files.h"
#include "platform/window.h"

uint8_t ShutdownDone = 0;
bool LoadingPanelVisible = false;
bool MainFormClosed = false;

void FormCreate() {
    SetErrSite(1);
    Randomize();
    GameVersion = 200;
    PlayIntroVideo = 1;
    SoundEnabled = 1;
    InitGameClock();
    ExeName = ExecutablePath();
    DataPath = ExecutableDir() + "data\\";
    if (!DirExists(NativePath(DataPath)))
        DataPath = DefaultDataPath;
    PakPath = DataPath;
    MusicPakName = PakPath + "02";
    InitSystem();
}

void InitSystem() {
    SetErrSite(2);
    NetGame = 0;
    Timer1.SetEnabled(true);
}

void GameStartup() { SetErrSite(3); }

void ShowLoadingPanel() { LoadingPanelVisible = true; }
void HideLoadingPanel() { LoadingPanelVisible = false; }

void ShutdownGame() {
    if (ShutdownDone)
        return;
    ShutdownDone = 1;
    Timer1.SetEnabled(false);
    WriteNetStatsLog(DataPath + "CL_Info.txt");
    StopAllSounds();
    StopMusic();
    NetworkShutdown();
    DestroyGlContext();
}

void CloseMainForm() {
    // The close query and the close itself both run the shut-down; it runs once.
    ShutdownGame();
    ShutdownGame();
    MainFormClosed = true;
}
