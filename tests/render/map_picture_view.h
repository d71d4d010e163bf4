// The set-up the picture tests of map objects share: the demo data's paks open on a GL window, a player
// record placed by hand, and a cleared frame whose view of floor 0 starts at a map point.
#pragma once

#include <cstdint>
#include <string>

#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/window_layout.h"
#include "data/map_data.h"
#include "data/paks.h"
#include "render/gl_context.h"
#include "render/lights.h"
#include "tests/render/gl_window.h"
#include "tests/support/graphics_fixture.h"
#include "world/floors.h"
#include "world/map_objects.h"

// The demo data's paks open, out of the menus and alone; the map objects, players, map and loaded
// graphics freed again at the end.
class MapPictureTest : public GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        InitWindowLayout();
        InitEaseTable();
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        PakPath = DataPath;
        OpenDataPaks();
        InMenu = 0;
        NetGame = IsServer = 0;
    }
    void TearDown() override {
        ClearMapObjects();
        FreePlayers();
        PlayerCount = 0;
        FreeMap();
        ClearGraphicsState();
        CloseDataPaks();
        GlWindowTest::TearDown();
    }
};

inline TPlayerRec &AddPlayerAt(int32_t x, int32_t y, uint8_t heroClass) {
    TPlayerRec &p = PlayerRecords[PlayerCount];
    p = TPlayerRec{};
    p.Index = PlayerCount++;
    p.HeroClass = heroClass;
    p.X = x;
    p.Y = y;
    p.Mana = 100;
    return p;
}

// A frame cleared to the given colour whose view of floor 0 starts at a map point, fully faded in, unlit.
inline void StartMapView(int32_t originX, int32_t originY, int16_t width, int16_t height, float red,
                         float green, float blue) {
    gl.ClearColor(red, green, blue, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    SetMenuProjection();
    BoundTexture = -1;
    SelectFloor(0);
    ViewX = originX, ViewY = originY;
    ViewWidth = width, ViewHeight = height;
    ClipWidth = static_cast<int16_t>(width - 1), ClipHeight = static_cast<int16_t>(height - 1);
    FadeLevel = 255;
    for (int i = 0; i < 256; ++i)
        AlphaTable[i] = static_cast<uint8_t>(i);
}

// The same on a dark green ground, lit by the floor's lights.
inline void StartMapPictureView(int32_t originX, int32_t originY, int16_t width, int16_t height) {
    StartMapView(originX, originY, width, height, 0.18f, 0.22f, 0.17f);
    GatherLights(0);
    UpdateLightFlicker();
}
