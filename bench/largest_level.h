// The benchmarks' scene: the campaign level whose map has the most cells over all its floors, in a demo
// data folder of its own with the game window open.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/game_state.h"
#include "core/settings.h"
#include "core/startup.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "frontend/texts.h"
#include "platform/window.h"
#include "render/gl_context.h"
#include "tools/lib/demo_data.h"

inline int LargestLevel() {
    int best = 0;
    uint64_t most = 0;
    for (int level = 0; level < CampaignLevelCount; ++level) {
        if (!LoadMap(DataPath + BuiltInMapFiles[level] + ".mpk", false, false, false))
            continue;
        const uint64_t cells = static_cast<uint64_t>(MapWidth) * MapHeight * MapLayerCount;
        if (cells > most)
            most = cells, best = level;
    }
    FreeMap();
    return best;
}

// Demo data written to a new folder under the temporary one (named from `folder`), the game window and
// GL set up and the game started on that data (with the menus' font when `menuFont`), the largest level
// chosen; all of it undone at the end. Error() says what failed, if anything did.
class TLargestLevelScene {
public:
    TLargestLevelScene(const char *folder, bool menuFont) {
        dir_ = (std::filesystem::temp_directory_path() / (std::string(folder) + "-XXXXXX")).string();
        if (mkdtemp(dir_.data()) == nullptr || !GenerateDemoData(dir_ + "/data")) {
            error_ = "demo data not written";
            return;
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // Heard by nobody: sound plays on OpenAL's null device unless the caller chose another.
        setenv("ALSOFT_DRIVERS", "null", 0);
        GameConfig.ColorDepth = 32;
        if (!CreateGameWindow("Umbrathorn - Duskvorth", 800, 600, false)) {
            error_ = "no window";
            return;
        }
        SetupOpenGL();
        DataPath = dir_ + "/data/";
        PakPath = DataPath;
        GameIniPath = dir_ + "/game.ini";
        GameStartup();
        if (menuFont)
            ReloadMenuFont(false);
        level_ = LargestLevel();
    }
    ~TLargestLevelScene() {
        FreeMap();
        CloseDataPaks();
        CloseOpenGL();
        QuitWindowSystem();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TLargestLevelScene(const TLargestLevelScene &) = delete;
    TLargestLevelScene &operator=(const TLargestLevelScene &) = delete;
    const std::string &Error() const { return error_; }
    int Level() const { return level_; }

private:
    std::string dir_, error_;
    int level_ = 0;
};
