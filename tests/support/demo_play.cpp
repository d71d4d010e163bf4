/*
 * Puts the process-wide game state into a known condition for tests that play a level or show the
 * menus on the demo data. Each start function has its own matching end function, which closes the
 * paks again. Both starts set the data paths before anything is loaded.
 */
#include "tests/support/demo_play.h"

#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/tutorial.h"
#include "core/window_layout.h"
#include "data/map_data.h"
#include "data/paks.h"
#include "frontend/menu_scene.h"
#include "media/sound.h"
#include "platform/gl.h"

void StartDemoPlay() {
    FillGlTableWithNoOps(gl);
    InitWindowLayout();
    TutorialReset();
    NetGame = IsServer = SplitScreen = InGameMenu = ChatInput = LevelOver = 0;
    InMenu = 0;
    GameConfig = TGameConfig{};
    SetDefaultKeyBindings();
    std::memset(KeyDownTable, 0, sizeof KeyDownTable);
    FrameTicks = 1;
    GameTime = 0;
    DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
    PakPath = DataPath;
    OpenDataPaks();
    FreePlayers();
    PlayerCount = 0;
}

void EndDemoPlay() {
    FreePlayers();
    FreeMap();
    CloseDataPaks();
    DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
}

void StartDemoMenus(const std::string &IniPath) {
    DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
    PakPath = DataPath;
    GameIniPath = IniPath;
    GameStartup();
    // The menus' scene loaded anew from the same seed, whatever ran before in this process.
    UnloadMenuScene();
    // Seeded before the reload so that loading repeats exactly, and again after it so that numbers
    // drawn meanwhile don't shift the test's own sequence.
    RandSeed = 1;
    ReloadMenuFont(false);
    RandSeed = 1;
}

void EndDemoMenus() {
    // Sounds are stopped while the engine object still exists.
    StopAllSounds();
    SoundSystem.reset();
    CloseDataPaks();
}
