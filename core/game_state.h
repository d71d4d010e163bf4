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

// The name under which a hosted network game is announced.
extern std::string HostGameName;
