// Start-up and shut-down: the creation of the main form, the system start, the first tick's work, the
// display mode, the screen saver, this computer's identity, and the shut-down that runs once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

extern uint8_t ShutdownDone;
extern uint32_t SaverWasActive;
extern TDisplayMode DisplayModeRec;
extern std::vector<uint16_t> RefreshRates;
extern int32_t RefreshRateCount;
extern std::string ComputerName;
extern std::string LocalIP;

// The loading panel: a black panel at (212, 380), 377 x 58, with its picture.
extern bool LoadingPanelVisible;
// The main form has closed: the message loop ends.
extern bool MainFormClosed;
// Set DUSKVORTH_WINDOWED=1 to keep the game in a window instead of switching the display.
extern bool KeepWindowed;

void FormCreate();
void InitSystem();
// The first tick's work: input, joystick, window layout, the data paks, the sound catalogue, the
// start-up graphics, the maps and the last play list, all at once.
void GameStartup();
// The same in two parts, so that nothing holds back the intro's first picture: the main loop's first
// tick runs BeginGameStartup (input, joystick, window layout, the data paks) and starts the intro; while it
// plays, each tick of its clock loads one more piece (GameStartupStep: the sound engine first, which the
// intro's sound needs, and once the intro shows its first picture the sound archive and catalogue, the
// start-up graphics one file at a time, the maps and the last play list), and when it ends or is
// skipped, FinishGameStartup loads whatever is left.
void BeginGameStartup();
// Loads the next piece, unless it can wait for the intro's first picture and that has not been shown;
// false when nothing was loaded.
bool GameStartupStep(bool PictureShown);
void FinishGameStartup();
void LoadGameTextures();
void ShowLoadingPanel();
void HideLoadingPanel();
void ReloadMenuFont(bool ReloadCached);
bool SetDisplayMode(int32_t Width, int32_t Height);
void ListRefreshRates(int32_t Width, int32_t Height, int32_t Depth);
void RestoreDisplayMode();
void DisableScreenSaver();
void RestoreScreenSaver();
void GetComputerIdentity();
// Where GetComputerIdentity and GetLocalIP read this computer's name (tests give longer names).
using HostNameSource = std::string (*)();
extern HostNameSource ReadHostName;
bool GetLocalIP(std::string &HostName, std::string &Address);
void ShutdownGame();
// The form's close events: both run the shut-down, which runs once; then the message loop ends.
void FormCloseQuery();
void FormClose();
void CloseMainForm();
// The order of the shut-down's steps, for the log and the tests.
extern std::vector<std::string> ShutdownTrace;
