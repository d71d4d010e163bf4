// The set-up the picture tests of map objects share: a player record placed by hand, and a cleared
// frame whose view of floor 0 starts at a map point, fully faded in and lit by the floor's lights.
#pragma once

#include <cstdint>

#include "core/player_view.h"
#include "core/players.h"
#include "render/gl_context.h"
#include "render/lights.h"
#include "tests/render/gl_window.h"
#include "world/floors.h"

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

inline void StartMapPictureView(int32_t originX, int32_t originY, int16_t width, int16_t height) {
    gl.ClearColor(0.18f, 0.22f, 0.17f, 1.0f);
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
    GatherLights(0);
    UpdateLightFlicker();
}
