/*
 * Sets the fixed 800 x 600 window geometry and fills the lookup tables for facing directions and
 * easing. InitWindowLayout is the start-up call: it writes the sizes, copies the screen size into
 * GameConfig, runs both table builders and the dust and light set-up, then sets the rectangles.
 */
#include "core/window_layout.h"

#include "core/err_sites.h"
#include "core/settings.h"
#include "render/lights.h"
#include "world/emitter_dust.h"

#include <cmath>

int16_t ScreenWidth = 800, ScreenHeight = 600;
int16_t GameViewWidth = 720, GameViewHeight = 534;
int16_t SplitViewWidth = 664, SplitViewHeight = 384;
int16_t ViewPortWidth = 720, ViewPortHeight = 534;
TRect32 ViewRect = {0, 0, 720, 534};
TRect32 TerrainRect1, TerrainRect2, TerrainRect3, TerrainRect4, TerrainRect5, TerrainRect6, TerrainRect7;
TRect16 MenuPanelRect;
float DirCos[16], DirSin[16];
float EaseTable[256];

void InitDirectionTables() {
    const long double pi = 3.14159265358979323846264338327950288L;
    for (int i = 0; i < 16; ++i) {
        // The -90 turns entry 0 upwards on a screen whose y grows downwards: entry 4 gives 90 - 90
        // = 0 degrees, so the step is (1, 0), to the right.
        long double a = (i * 22.5L - 90.0L) * pi / 180.0L;
        DirCos[i] = static_cast<float>(std::cos(a));
        DirSin[i] = static_cast<float>(std::sin(a));
    }
}

void InitEaseTable() {
    SetErrSite(5);
    for (int i = 0; i < 256; ++i) {
        // The halves use different offsets: entry 127 passes 127 / 128, entry 128 passes 1 / 128
        // and entry 255 exactly 1.
        if (i < 128)
            EaseTable[i] = EaseInCos(i / 128.0f) / 2.0f;
        else
            EaseTable[i] = 1.0f - EaseSin((i - 127) / 128.0f) / 2.0f;
    }
}

void InitWindowLayout() {
    SetErrSite(4);
    ScreenWidth = 800;
    ScreenHeight = 600;
    GameConfig.DisplayWidth = ScreenWidth;
    GameConfig.DisplayHeight = ScreenHeight;
    GameViewWidth = 720;
    GameViewHeight = 534;
    SplitViewWidth = 664;
    SplitViewHeight = 384;
    ViewPortWidth = 720;
    ViewPortHeight = 534;
    InitDirectionTables();
    // The ease table is all the forest's swaying plants need from here: their records are made with each
    // map (data/placed_objects.cpp) and moved by TickSwayAnims.
    InitEaseTable();
    BuildDustMeshes();
    BuildLightRamp();
    ViewRect = {0, 0, 720, 534};
    TerrainRect1 = {10, -167, 90, -104};
    TerrainRect2 = {22, -60, 78, -17};
    TerrainRect3 = {22, -57, 78, -5};
    TerrainRect4 = {40, -71, 78, 15};
    TerrainRect5 = {78, -71, 116, 15};
    TerrainRect6 = {0, -300, 300, 300};
    TerrainRect7 = {0, -300, 300, -89};
    MenuPanelRect = {210, 35, 760, 390};
}
