// The map browser and the play-list file screens.
#pragma once

#include <cstdint>

// The world whose maps the browser lists (campaign order 0..3), each world list's first row, and the
// first row of the file lists.
extern int16_t BrowserWorld;
extern int16_t BrowserScroll[4];
extern int16_t FileListTop;
constexpr int SaveListRows = 10, LoadListRows = 12;

void MapBrowserScreen();
void SavePlayListScreen();
void LoadPlayListScreen();
