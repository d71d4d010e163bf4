// The walls and objects a map places on a floor, drawn row by row in raster order so that the map
// view can merge them with the draw list. Most are still pictures; traps, doors, switches, containers,
// animated decorations and the exit gate take their look from their live records.
#pragma once

#include <cstdint>

struct TPlacedFrame;

// Draws every frame of the current floor's ground rows whose point lies between (FromX, FromY) and
// (ToX, ToY) in raster order (y, then x), both ends included, and whose cell column lies in
// LeftColumn..RightColumn. While the menu runs, the menu's background scene is walked instead.
void DrawTerrainRect(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY, int32_t LeftColumn,
                     int32_t RightColumn, int16_t ViewPlayer);
// Draws one placed frame; ViewPlayer decides what the view shows of containers.
void DrawTerrain(const TPlacedFrame &Frame, int16_t ViewPlayer);

// The frame index an animated decoration shows: its placed index advanced by its clock (0..199) over a
// loop of Frames frames (40 or 41), brought back below Frames.
int32_t AnimatedFrameIndex(int32_t PlacedIndex, uint16_t Clock, int32_t Frames);
// The frame index a container shows: its placed index advanced with its lid, 0..5 frames.
int32_t ContainerFrameIndex(int32_t PlacedIndex, int16_t LidPhase);

// Where the terrain walk and the map view's sweep hand their work; tests replace them to follow the
// drawing order.
struct TTerrainCalls {
    void (*Rect)(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY, int32_t LeftColumn,
                 int32_t RightColumn, int16_t ViewPlayer);
    void (*Frame)(const TPlacedFrame &Frame, int16_t ViewPlayer);
    void (*MenuFrame)(const TPlacedFrame &Frame, int16_t Flag);
};
extern TTerrainCalls TerrainCalls;
