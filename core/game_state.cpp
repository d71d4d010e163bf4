#include "core/game_state.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

uint8_t StartupPending = 1;
uint8_t StartupAborted = 0;
uint8_t InputEnabled = 0;
uint8_t QuitRequested = 0;
uint8_t VideoPlaying = 0;
uint8_t LogosRunning = 0;
uint8_t TransitionActive = 0;
uint8_t BhEffectRunning = 0;
uint8_t InMenu = 1;
uint16_t MenuState = 0;
uint8_t MenuNeedsInit = 0;
uint8_t InGameMenu = 0;
uint8_t ChatInput = 0;
uint8_t TutorialMode = 1;
uint8_t StartGameRequest = 0;

uint8_t NetGame = 0;
uint8_t IsServer = 0;
uint8_t SplitScreen = 0;
uint8_t LockstepMode = 0;
uint8_t LevelOver = 0;
uint8_t Paused = 0;
uint8_t PauseRequested = 0;
uint8_t ResumeRequested = 0;
uint8_t OneStepNext = 0;

int32_t FrameTicks = 0;
int32_t GameTime = 0;

uint8_t GameVersion = 200;
uint8_t PlayIntroVideo = 1;
uint8_t SoundEnabled = 1;

std::string ExeName;
std::string DataPath;
// Where an installed copy keeps its data when the program folder has none.
std::string DefaultDataPath = "\\usr\\share\\games\\duskvorth\\data\\";
std::string PakPath;
std::string MusicPakName;

// Entry 137 of the menu texts.
std::string HostGameName = "My Game";

std::string UserPath;
std::string UserDataPath;

namespace {
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

// The preferred folder when a file can be written there, else the user's fallback folder.
std::string WritableOr(const std::string &preferred, const std::string &fallback, const char *what) {
    const std::string native = NativePath(preferred);
    std::string why;
    if (FolderWritable(native, &why))
        return preferred;
    // The folders as they are named on disk, not as the game's own paths spell them, each with its reason.
    std::string said = "Cannot write " + std::string(what) + " to " + native + " (" + why + ")";
    if (!fallback.empty()) {
        const std::string nativeFallback = NativePath(fallback);
        std::string fallbackWhy;
        if (!MakeDirs(nativeFallback))
            fallbackWhy = std::strerror(errno);
        else if (FolderWritable(nativeFallback, &fallbackWhy))
            return fallback;
        said += " nor to " + nativeFallback + " (" + fallbackWhy + ")";
    }
    std::fprintf(stderr, "%s: they will not be kept\n", said.c_str());
    return preferred;
}
} // namespace

std::string UserFolder() {
    return UserPath.empty() ? WithSlash(ExecutableDir()) : UserPath;
}

std::string UserDataFolder() {
    return UserDataPath.empty() ? DataPath : UserDataPath;
}

std::string UserFallbackFolder() {
    const std::string home = UserDataHome();
    return home.empty() ? std::string() : home + "duskvorth/";
}

void ChooseUserFolders(const std::string &programFolder) {
    const std::string fallback = UserFallbackFolder();
    UserPath = WithSlash(WritableOr(WithSlash(programFolder), fallback, "the settings and screenshots"));
    UserDataPath = WritableOr(DataPath, fallback, "saves, play lists and the crash report");
    for (const std::string &dir : {UserPath, UserPath + "Screenshots", UserDataPath, UserDataPath + "Saves",
                                   UserDataPath + "MapLists", UserDataPath + "Records"})
        RemoveStaleTempFiles(NativePath(dir));
    // A settings file that is a link is written in the folder of the file it names.
    const std::string settings = NativePath(UserPath + "game.ini");
    const std::string written = FileBehindLinks(settings);
    if (written != settings) {
        const size_t slash = written.rfind('/');
        RemoveStaleTempFiles(slash == std::string::npos ? "." : written.substr(0, slash + 1));
    }
}
