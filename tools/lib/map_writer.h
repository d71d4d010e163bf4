// Writes map files (".mpk"): the header, every floor's placed frames with its static lights and their
// links, and every chunk, field by field with the record codecs the loader reads (data/map_format.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/binio.h"
#include "data/map_format.h"

struct MapLightDef {
    TLightRec Light;
    std::vector<TLightLink> Links;
};

struct MapFloorDef {
    std::vector<TPlacedFrameFile> Frames;
    std::vector<MapLightDef> Lights;
};

struct MapWaterTriangle {
    TWaterPoint P[3];
};

struct MapWaterDef {
    TWaterAreaHead Head;                // the three counts are taken from the lists (VertexCount: see below)
    std::vector<uint16_t> LightIndexes; // the static lights of its floor that reach the area
    std::vector<MapWaterTriangle> Triangles;
    // Vertex slots to store; unset: the number of distinct points of the triangles.
    std::optional<uint32_t> VertexCount;
};

// Chunk 12 of one floor.
struct MapBlockedDef {
    std::vector<uint8_t> Blocked;   // (W + 1) x (H + 1)
    std::vector<uint8_t> CellFlags; // W x H
};

struct MapDef {
    uint32_t World = 0;
    std::vector<std::string> Names; // the header's discarded name list
    uint32_t Width = 1, Height = 1;
    std::vector<MapFloorDef> Floors; // the floor count is its size

    // Chunks; an unset one is not written.
    std::optional<std::vector<MapWaterDef>> WaterAreas;
    std::optional<std::vector<TBeastSpawner>> BeastSpawners;   // delays in seconds, as stored
    std::optional<std::vector<std::vector<uint16_t>>> Heights; // per floor; with Shades: chunk 2
    std::optional<std::vector<std::vector<uint8_t>>> Shades;
    std::optional<std::vector<std::vector<uint8_t>>> Alphas;
    std::optional<std::vector<TRiver>> Rivers;
    std::optional<std::vector<TWalkPolygon>> WalkPolygons;
    std::optional<std::vector<std::vector<TLightGridVertex>>> LightGrid;
    std::optional<std::vector<TStartPoint>> StartPoints;
    std::optional<std::vector<TEmitter>> Emitters;
    std::optional<std::vector<TSwitch>> Switches;
    std::optional<std::vector<TMapItem>> MapItems;
    std::optional<std::vector<TForestGate>> ForestGates;
    std::optional<std::vector<MapBlockedDef>> Blocked;
    std::optional<std::vector<TBeastPoint>> BeastPoints;
    std::optional<uint32_t> ManaQuota, ShieldQuota, SwordQuota;
    std::optional<std::vector<TPickupSpawn>> PickupSpawns;
    std::optional<std::vector<uint8_t>> AiData;            // chunk 20's buffer (BuildAiDataBlob)
    std::optional<std::vector<uint8_t>> VisibleWalkPoints; // chunk 21's buffer (BuildVisibleWalkPointsBlob)

    // The order the chunks are written in; empty: ascending ids. Marker ids are written bare where
    // they stand, as is any id that names no chunk (for damaged test maps); a listed chunk that is
    // unset is skipped.
    std::vector<uint32_t> ChunkOrder;
};

// The whole file.
std::vector<uint8_t> WriteMap(const MapDef &map);
bool WriteMapFile(const std::string &path, const MapDef &map);

// The parts, for tests that assemble a file of their own.
void WriteMapHeader(BinWriter &w, const MapDef &map);
void WriteMapFloors(BinWriter &w, const MapDef &map);
// Writes chunk `id` (its id and content) when the map holds it; false when it does not.
bool WriteMapChunk(BinWriter &w, const MapDef &map, uint32_t id);
// The ids of every chunk the map holds, ascending.
std::vector<uint32_t> MapChunkIds(const MapDef &map);

// Chunk 20's buffer: the walk points with their links, then (when `nearest` is given) the nearest
// containers: `containerCount` entries per list, lists in the order floor, y, x (x fastest), quarter;
// an empty list is stored as absent.
std::vector<uint8_t> BuildAiDataBlob(const std::vector<TWalkPoint> &walkPoints,
                                     const std::vector<std::vector<TNearestContainer>> *nearest = nullptr,
                                     uint16_t containerCount = 0);
// Chunk 21's buffer: one id list per cell in the order floor, y, x (x fastest).
std::vector<uint8_t> BuildVisibleWalkPointsBlob(const std::vector<std::vector<uint16_t>> &cellLists);
