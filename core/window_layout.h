// Window and view geometry, the facing-direction steps and the ease table, set once at start-up.
#pragma once

#include <cstdint>

struct TRect32 {
    int32_t Left, Top, Right, Bottom;
};
struct TRect16 {
    int16_t Left, Top, Right, Bottom;
};
// A panel of the main window: its place in the window's 800 x 600 space, and whether it shows.
struct TFormPanel {
    int32_t Left, Top, Width, Height;
    bool Visible;
};

extern int16_t ScreenWidth, ScreenHeight;
extern int16_t GameViewWidth, GameViewHeight;
extern int16_t SplitViewWidth, SplitViewHeight;
extern int16_t ViewPortWidth, ViewPortHeight;
extern TRect32 ViewRect;
extern TRect32 TerrainRect1, TerrainRect2, TerrainRect3, TerrainRect4, TerrainRect5, TerrainRect6,
    TerrainRect7;
extern TRect16 MenuPanelRect;
// x and y steps of the 16 facing directions; direction 0 points up, 22.5 degrees apart clockwise.
extern float DirCos[16], DirSin[16];
// An S-shaped ease from 0.0 (entry 0) to 1.0 (entry 255).
extern float EaseTable[256];

void InitWindowLayout();
void InitEaseTable();
void InitDirectionTables();
