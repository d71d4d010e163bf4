// Start-up and shut-down.
#pragma once

#include <cstdint>

extern uint8_t ShutdownDone;
extern bool LoadingPanelVisible;

void FormCreate();
void InitSystem();
void GameStartup();
void ShowLoadingPanel();
void HideLoadingPanel();
void ShutdownGame();
// Closes the main form: runs the close events (and so the shut-down) and ends the message loop.
void CloseMainForm();
extern bool MainFormClosed;
