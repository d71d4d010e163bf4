// The living map behind the menu screens: the first floor of the map "Menu03.Mpk", loaded once with the
// map loader and then kept apart from the game's map state, with its ground tiles, flowing rivers,
// swaying plants and a drifting fog over everything.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/map_data.h"
#include "world/fog_layers.h"
#include "world/map_object_types.h"
#include "world/world_types.h"

// The map point shown at the top-left corner of the menu space.
constexpr int16_t MenuSceneViewX = 140;
constexpr int16_t MenuSceneViewY = 315;
constexpr int MenuSceneRiverCapacity = 6;

extern uint8_t MenuSceneLoaded;
// The scene's size in cells and its ground-frame rows (one list per cell row); nullptr until loaded.
extern uint16_t MenuSceneWidth;
extern uint16_t MenuSceneHeight;
extern TMapCell **MenuSceneCells; // cell (x, y) at x * 200 + y
extern TGroundFrameRow *MenuSceneGround;
// Per vertex ((width + 1) x (height + 1), vertex (x, y) at y * (width + 1) + x).
extern std::vector<uint16_t> MenuSceneHeights;
extern std::vector<uint8_t> MenuSceneShades;
extern std::vector<uint8_t> MenuSceneAlphas;
extern std::vector<TLightGridVertex> MenuSceneLightGrid;
extern TRiver MenuSceneRivers[MenuSceneRiverCapacity];
extern uint16_t MenuSceneRiverCount;
extern std::vector<TSwaySprite> MenuSceneSway;
extern uint16_t MenuSceneSwayCount;
// The scene's rivers and swaying sprites: each count, as far as its table holds them.
inline int32_t MenuSceneRiversKept() {
    return std::min<int32_t>(MenuSceneRiverCount, MenuSceneRiverCapacity);
}
inline size_t MenuSceneSwayKept() {
    return std::min<size_t>(MenuSceneSwayCount, MenuSceneSway.size());
}
extern TFogLayer MenuSceneFog;

// Loads the scene the first time it is called; later calls do nothing.
void LoadMenuScene();
// Drops the scene, so that the next LoadMenuScene loads it again (tests load scenes of their own).
void UnloadMenuScene();
// Moves the loaded map's first floor, its sway records, rivers (at most 6) and fog over to the scene.
void TakeOverMenuScene();

// Clears the window and advances the scene by FrameTicks steps and draws it in the menu space; the clear
// is left out when a kept picture of the scene's still part covers the window.
void DrawMenuScene();
// The scene's clocks: rivers, sways and fog, by FrameTicks steps.
void UpdateMenuScene();
// Draws one ground-row object of the scene; the terrain walk calls it while the menu runs. The flag has
// no effect.
void DrawMenuSceneObject(const TPlacedFrame &Frame, int16_t Flag);

// The vertex under the top-left corner of a ground tile placed at map point (X, Y), or -1 when the tile's
// corners do not all lie on the scene's vertex grid.
int32_t SceneTileVertex(int32_t X, int32_t Y);
// The scene's sway record of a placed frame, or nullptr when its index lies past the records.
const TSwaySprite *SceneSwayOf(const TPlacedFrame &Frame);
