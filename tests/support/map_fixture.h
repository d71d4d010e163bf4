// A small map built in code: floors of cells with walk, block, wall and height quads, blocking
// triangles, area codes, floor zones, doors, start points and players. The map is freed when the
// fixture goes.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "core/player_types.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "world/world_tables.h"

struct MapRect {
    int32_t Left, Top, Right, Bottom;
};

TQuad32 QuadOf(const MapRect &r);
// The box that holds a quad (a door's walk block, say).
MapRect BoundsOf(const TQuad32 &q);

class MapFixture {
public:
    MapFixture(uint32_t floors, uint32_t width, uint32_t height, uint32_t world = 0);
    ~MapFixture();
    MapFixture(const MapFixture &) = delete;
    MapFixture &operator=(const MapFixture &) = delete;

    TMapCell &Cell(int32_t floor, int32_t cx, int32_t cy);

    // Each shape is entered in every cell its bounding box touches, as map preparation does.
    void AddWalkQuad(int32_t floor, const TQuad32 &q);
    void AddWalkRect(int32_t floor, const MapRect &r) { AddWalkQuad(floor, QuadOf(r)); }
    void AddBlockQuad(int32_t floor, const TQuad32 &q);
    void AddWallQuad(int32_t floor, const TQuad32 &q);
    // A triangle tagged with `tagFloor`, entered into the cells of grid floor `gridFloor`.
    void AddBlockTriangle(int32_t gridFloor, uint16_t tagFloor, TMapPoint16 a, TMapPoint16 b, TMapPoint16 c);
    void AddHeightRect(int32_t floor, const MapRect &r, int16_t height);
    void AddAreaCode(int32_t floor, const MapRect &r, uint8_t code);
    int32_t AddZone(bool up, int32_t floor, const MapRect &area, const MapRect &crossing);
    int32_t AddDoor(int32_t floor, const MapRect &closed, float closedFraction = 1.0f);
    // A moving part of a door: a placed frame of the given object kind at (x, y) whose frame has one
    // height quad (relative to the anchor).
    TPlacedFrame &AddDoorPart(int32_t door, uint16_t kind, int16_t x, int16_t y, const MapRect &quad,
                              int16_t height);
    // A placed frame of the given object kind in its cell, with one list-1 shape quad relative to it.
    TPlacedFrame &PlaceShapeFrame(int32_t floor, uint16_t kind, int16_t x, int16_t y, const MapRect &shape);
    void AddStartPoint(int32_t x, int32_t y, int32_t floor, int32_t facing = 0);
    // A player record in play at (x, y), appended directly (no creation rules).
    TPlayerRec &AddTestPlayer(int32_t x, int32_t y, uint8_t floor);

private:
    TFrameRec &NewFrame(uint16_t kind);
    template <typename F> void ForCells(int32_t floor, int32_t l, int32_t t, int32_t r, int32_t b, F f);

    std::deque<TBlockTriangle> triangles_;
    std::deque<std::unique_ptr<TFrameRec>> frames_;
    std::deque<TPlacedFrame> doorParts_;
};
