// A small map-building API over the map writer: grid and floors, placed frames, lights with links,
// start points, walk polygons, water, switches, items, emitters and the other tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/map_writer.h"

class MapBuilder {
public:
    MapBuilder(uint32_t world, uint32_t width, uint32_t height, uint32_t floors = 1);

    // Places a frame by set file and frame name at map point (x, y), in the cell holding that point
    // (clamped to the map). Returns the frame's index in its cell's list.
    uint32_t PlaceFrame(uint32_t floor, const std::string &setFile, const std::string &frameName, int32_t x,
                        int32_t y, int16_t height = 0, int16_t scale = 256, bool mirrored = false);
    // A light at rest at (x, y, z); returns its index on the floor.
    uint32_t AddLight(uint32_t floor, int32_t x, int32_t y, int32_t z, int32_t radius, uint8_t red,
                      uint8_t green, uint8_t blue, uint8_t intensity = 255);
    void LinkLight(uint32_t floor, uint32_t light, uint32_t cellX, uint32_t cellY, uint32_t frameIndex);

    // Flat default grids for every floor: heights 0, shades 255, alphas 255, a flat light grid,
    // nothing blocked.
    void FlatGrids();
    void AddStartPoint(int32_t x, int32_t y, int32_t floor, int32_t facing = 0);
    void AddWalkPolygon(int32_t floor, const std::vector<TMapPoint16> &points, uint16_t kind = 0);
    // A rectangle of water of the given depth, as two triangles.
    void AddWaterRect(int32_t floor, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t depth,
                      uint8_t red = 40, uint8_t green = 70, uint8_t blue = 120);
    void AddSwitch(const TSwitch &s);
    // A key (type < 100) or gate-key part (100..102), hidden in a container at `spot`.
    void AddMapItem(const TMapItem &item);
    void AddEmitter(uint16_t floor, int16_t x, int16_t y, uint16_t kind, int16_t light = -1);
    void AddBeastSpawner(int32_t x, int32_t y, uint8_t floor, uint8_t kind, int32_t minSeconds,
                         int32_t maxSeconds, int32_t limit);
    void AddBeastPoint(int16_t floor, int16_t x, int16_t y);
    void AddPickupSpawn(uint16_t floor, uint16_t x, uint16_t y);
    void AddForestGate(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    // Flat grids and one record of every table on floor 0: water, a spawner, a walk polygon, a start
    // point, an emitter on light 0, a switch with two targets, a key with a spot and a door link, a forest
    // gate, a beast point, a pickup spawn, a river, two cached walk points and visible-point lists.
    void AddOneOfEachTable();

    MapDef &Def() { return map_; }
    std::vector<uint8_t> Bytes() const { return WriteMap(map_); }

private:
    MapDef map_;
    // Frames placed so far per floor and cell, to return each frame's index in its cell.
    std::vector<std::vector<uint32_t>> cellFrameCounts_;
};

// A room of size x size cells on floor 0 and of half that on each floor above: frame `ground` (of any
// set) on the inner cells, frame `wall` around them, a light per floor linked to every seventh ground
// frame, flat grids.
MapBuilder RoomMap(uint32_t world, int32_t size, uint32_t floors, const std::string &ground,
                   const std::string &wall);
