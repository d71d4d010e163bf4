#include "core/game_state.h"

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
