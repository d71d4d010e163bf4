// Records of the world objects the map file carries: water areas, rivers and emitters. Types only;
// the tables are in world/water.h, world/rivers.h and world/emitters.h.
#pragma once

#include <cstdint>
#include <vector>

constexpr int WaterAreaTableSize = 201;
constexpr int RiverTableSize = 11;
constexpr int EmitterTableSize = 201;

// A vertex shared by the triangles of a water area; (-1, -1) marks a slot not yet used.
struct TWaterVertex {
    int32_t X = -1;
    int32_t Y = -1;
    uint8_t Depth = 0;
};

// Three indexes into the area's vertices (always valid: triangles without a vertex are dropped).
struct TWaterTriangle {
    int32_t V[3] = {0, 0, 0};
};

struct TWaterRipple {
    int32_t X = 0, Y = 0;
    int32_t Time = 0;
};

struct TWaterArea {
    int32_t Floor = 0;
    int32_t Kept = 0; // stored with the area, not used
    int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    uint8_t ColourR = 0, ColourG = 0, ColourB = 0;
    std::vector<uint16_t> Words; // kept with the area, not otherwise used
    std::vector<TWaterVertex> Vertices;
    std::vector<TWaterTriangle> Triangles;
    std::vector<uint16_t> LightIndexes;
    std::vector<TWaterRipple> Ripples;
};

struct TRiverVertex {
    int32_t X = 0, Y = 0;
    uint8_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
    float U = 0.0f, V = 0.0f;
};

// The bounding box of one row of a river's grid.
struct TRiverBox {
    int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TRiver {
    std::vector<TRiverVertex> List1;
    std::vector<TRiverVertex> List2;
    std::vector<TRiverVertex> Points; // the vertex grid, PointsPerRow x NumRows
    int32_t PointsPerRow = 0;
    int32_t NumRows = 0;
    int32_t Reserved32[3] = {0, 0, 0}; // stored words whose use is unknown; kept as loaded
    float TexOffset = 0.0f;
    uint8_t Forward = 0; // nonzero: the texture runs forward
    float Speed = 0.0f;  // in the file 1/10000 of a texture per step; PrepareRiver scales it
    int32_t Reserved56[2] = {0, 0};
    std::vector<TRiverBox> SegmentBoxes; // one per grid row but the last, built by PrepareRiver
};

struct TEmitterFlame {
    float Scale = 0.0f;
    uint16_t Delay = 0;
};

struct TEmitter {
    uint16_t Floor = 0;
    int16_t X = 0, Y = 0;
    uint16_t Word = 0;
    int16_t Height = 0;  // ground height under the emitter
    uint8_t State = 0;   // 1 on
    int16_t LinkId = -1; // also the index of its static light on its floor; -1 none
    uint16_t Kind = 0;
    int16_t Period = 0;
    int16_t Delay = 0;
    int16_t Counter = 0;
    int16_t BurnTime = 0;
    int16_t PrevBurnTime = 0;
    int16_t BurnLength = 0;
    int16_t CoverRect[4] = {0, 0, 0, 0};
    TEmitterFlame Flames[5];
    int16_t ClientSteps = 0;
    uint16_t BlamedPlayer = 65535;
    int16_t BlameTime = 0;
    uint8_t SafeToPass = 0;
    int16_t FlameRect[4] = {0, 0, 0, 0};
    int16_t X2 = 0, Y2 = 0; // the two further copies of the position
    int16_t X3 = 0, Y3 = 0;
};
