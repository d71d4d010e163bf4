// Records of the loaded map: cells and the frames placed in them, their shape lists, ground frame
// rows and the simple tables read from the map file. Types only; the globals are in data/map_data.h.
#pragma once

#include <cstdint>
#include <vector>

#include "data/graphics_sets.h"
#include "world/world_types.h"

struct TFrameRec;
struct TPlacedFrame;

constexpr int MaxMapLayers = 21;
constexpr int MaxMapSize = 200; // cells per side
constexpr int CellSize = 64;    // map units per cell side
constexpr int CellGridSlots = MaxMapSize * MaxMapSize;
constexpr int StaticLightFloorSlots = 51;
constexpr int FramePropsSize = 20;

// Capacities of the map's object tables.
constexpr int WaterAreaCapacity = 201;
constexpr int BeastSpawnerCapacity = 201;
constexpr int RiverCapacity = 11;
constexpr int WalkPolygonCapacity = 201;
constexpr int StartPointCapacity = 51;
constexpr int EmitterCapacity = 201;
constexpr int ForestGateCapacity = 51;
constexpr int BeastPointCapacity = 401;
constexpr int PickupSpawnCapacity = 401;
constexpr int WalkPointCapacity = 5001;

// A quad of the four i32 corner points that blocks walking.
using TWalkBlockQuad = TQuad32;

// A triangle of a walk polygon that cannot be walked on (owned by the walk data, not by the cells).
struct TBlockTriangle {
    TMapPoint16 P[3];
    uint16_t Floor = 0;
    uint16_t Extra = 0;
};

// A boundary segment of the walk space (owned by the walk data).
struct TWalkEdge {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// An area quad of a cell with its code byte.
struct TAreaCode {
    TQuad32 Quad;
    uint8_t Code = 0;
};

struct TNearestContainer {
    uint32_t ContainerIndex = 0;
    int32_t Distance = -1; // walk distance, -1 unreachable
};

// The lit mesh of one sub-quad of a placed frame (world-1 maps).
struct TMeshVert {
    int32_t X[4] = {0, 0, 0, 0};
    int32_t Y[4] = {0, 0, 0, 0};
    int32_t Z[4] = {0, 0, 0, 0};
    float U[4] = {0, 0, 0, 0};
    float V[4] = {0, 0, 0, 0};
};

// One frame placed in a cell.
struct TPlacedFrame {
    uint16_t Set = 0;
    uint16_t Frame = 0;
    const TFrameRec *FrameRec = nullptr; // not owned
    int16_t X = 0;
    int16_t Y = 0;
    uint16_t Layer = 0;
    uint8_t Props[FramePropsSize] = {}; // word 0 Layer, word 1 ObjectKind, word 2 ObjectLink
    std::vector<uint16_t> LightList;    // indexes into the floor's static lights; LightCount = size
    uint16_t Lift = 0;                  // ground height under the object
    uint8_t State = 255;
    int16_t Scale = 256;
    int16_t Height = 0; // drawn this many units above Y
    uint8_t Mirrored = 0;
    uint8_t SeeThrough = 0;
    uint8_t IsMapObject = 0;
    uint16_t GateIndex = 0; // a forest gate's tree: the gate (and its door)
    std::vector<TMeshVert> MeshVerts;

    uint16_t PropWord(int k) const { return static_cast<uint16_t>(Props[2 * k] | (Props[2 * k + 1] << 8)); }
    void SetPropWord(int k, uint16_t v) {
        Props[2 * k] = static_cast<uint8_t>(v);
        Props[2 * k + 1] = static_cast<uint8_t>(v >> 8);
    }
    uint16_t ObjectKind() const { return PropWord(1); }
    uint16_t ObjectLink() const { return PropWord(2); }
    int16_t LightCount() const { return static_cast<int16_t>(LightList.size()); }
};

// One cell of a floor. Every list's count is its size.
struct TMapCell {
    int16_t GroundLast = -1;
    int16_t GroundFirst = 0;
    int16_t LowerLast = -1;
    std::vector<TPlacedFrame> Frames;
    std::vector<TQuad32> SightQuads;
    std::vector<TWalkBlockQuad> BlockQuads; // rebuilt by the walk space, changed by doors
    std::vector<TQuad32> WallQuads;
    std::vector<TQuad32> WalkQuads;
    std::vector<THeightQuad> HeightQuads;               // negative heights mark sunken ground
    const TPlacedFrame *GroundFrame = nullptr;          // not owned
    std::vector<const TBlockTriangle *> BlockTriangles; // entries not owned
    std::vector<uint16_t> VisibleWalkPoints;
    std::vector<TAreaCode> AreaCodes;
    uint8_t FlipDiagonal = 0;
    std::vector<const TWalkEdge *> WalkEdges; // entries not owned
    std::vector<TNearestContainer> NearestContainers[4];

    int16_t FrameCount() const { return static_cast<int16_t>(Frames.size()); }
};

struct TGroundFramePair {
    uint32_t CellX = 0;
    TPlacedFrame *Frame = nullptr;
};

// One row of a floor's ground frames, in depth order.
struct TGroundFrameRow {
    std::vector<TGroundFramePair> Pairs;
};

// A player start point (20 bytes in the map file).
struct TStartPoint {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Floor = 0;
    int32_t Unused = 0;
    int32_t Facing = 0; // octant 0..7, 45 degrees a step
};

struct TForestGate {
    int16_t X1 = 0, Y1 = 0;
    int16_t X2 = 0, Y2 = 0;
    uint16_t Unused = 0;
};

struct TBeastPoint {
    int16_t Floor = 0, X = 0, Y = 0;
};

struct TPickupSpawn {
    uint16_t Floor = 0, X = 0, Y = 0;
};
