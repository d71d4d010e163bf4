// The shared game state: mode flags, pace flags, the game clock counters, build switches, data paths.
// Every subsystem reads and writes these directly. Flags are bytes holding 0 or 1.
#pragma once

#include <cstdint>
#include <string>

// Program mode, in the order in which the main loop tests them.
extern uint8_t StartupPending;
extern uint8_t StartupAborted;
extern uint8_t InputEnabled;
extern uint8_t QuitRequested;
extern uint8_t VideoPlaying;
extern uint8_t LogosRunning;
extern uint8_t TransitionActive;
extern uint8_t BhEffectRunning;
extern uint8_t InMenu;
extern uint16_t MenuState;
extern uint8_t MenuNeedsInit;
extern uint8_t InGameMenu;
extern uint8_t ChatInput;
extern uint8_t TutorialMode;
extern uint8_t StartGameRequest;

// Game kind and pace.
extern uint8_t NetGame;
extern uint8_t IsServer;
extern uint8_t SplitScreen;
extern uint8_t LockstepMode;
extern uint8_t LevelOver;
extern uint8_t Paused;
extern uint8_t PauseRequested;
extern uint8_t ResumeRequested;
extern uint8_t OneStepNext;

// Game clock: steps of 10 ms.
extern int32_t FrameTicks;
extern int32_t GameTime;

// Build switches, fixed for the whole run.
constexpr uint8_t FullScreen = 1;
constexpr uint8_t UseExeFolder = 1;
constexpr uint8_t UsePaks = 1;
constexpr uint8_t PakGraphics = 1;
extern uint8_t GameVersion;
extern uint8_t PlayIntroVideo;
extern uint8_t SoundEnabled;

// Data paths. They keep the game's own form, ending in a backslash; `NativePath` (platform/files.h)
// turns them into Linux paths where a file is opened.
extern std::string ExeName;
extern std::string DataPath;
extern std::string DefaultDataPath;
extern std::string PakPath;
extern std::string MusicPakName;

// Where the files the game writes and reads back go. The settings and the screenshots belong beside
// the program, the saves, play lists, replays, statistics and the crash report in the data folder;
// where that folder is not writable (an installed copy) they all go to the user's folder
// $XDG_DATA_HOME/duskvorth/ (~/.local/share/duskvorth/) instead. Empty until ChooseUserFolders ran.
extern std::string UserPath;
extern std::string UserDataPath;
// The folder for files beside the program: UserPath once chosen, else the program's folder.
std::string UserFolder();
// The folder for files of the data folder: UserDataPath once chosen, else DataPath.
std::string UserDataFolder();
// Chooses UserPath (the program's folder, ending in '/', or the fallback) and UserDataPath (DataPath,
// which must be known, or the fallback) and removes the temporary files a killed run left there. A
// folder that cannot be written, even in the fallback, is reported on stderr.
void ChooseUserFolders(const std::string &programFolder);
// $XDG_DATA_HOME/duskvorth/, or ~/.local/share/duskvorth/.
std::string UserFallbackFolder();

// The name under which a hosted network game is announced.
extern std::string HostGameName;
