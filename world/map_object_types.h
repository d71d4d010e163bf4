// Records of the world objects the map file carries: water areas, rivers and emitters. Types only;
// the tables are in world/water.h, world/rivers.h and world/emitters.h.
#pragma once

#include <cstdint>
#include <vector>

constexpr int WaterAreaTableSize = 201;
constexpr int RiverTableSize = 11;
constexpr int EmitterTableSize = 201;

// A vertex shared by the triangles of a water area; (-1, -1) marks a slot not yet used. Depth (0..255) is
// both the water's depth there and its opacity; R, G, B are its lit colour, rewritten whenever the area is
// drawn.
struct TWaterVertex {
    int32_t X = -1;
    int32_t Y = -1;
    uint8_t Depth = 0;
    uint8_t R = 0, G = 0, B = 0;
};

// Three indexes into the area's vertices (always valid: triangles without a vertex are dropped).
struct TWaterTriangle {
    int32_t V[3] = {0, 0, 0};
};

// The rings a splash leaves on the water: the square the ripple picture covers grows while its life runs
// out.
struct TWaterRipple {
    int32_t X = 0, Y = 0; // centre
    float Size = 0.0f;    // side of the square, map units
    float Life = 0.0f;    // steps left
};

struct TWaterArea {
    int32_t Floor = 0;
    int32_t Kept = 0;                               // stored with the area, not used
    int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0; // bounding box of the vertices, bounds inside
    uint8_t ColourR = 0, ColourG = 0, ColourB = 0;
    std::vector<TWaterVertex> Vertices;
    std::vector<TWaterTriangle> Triangles;
    // The static lights of the area's floor that can reach it; checked against the floor's lights when used.
    std::vector<uint16_t> LightIndexes;
    std::vector<TWaterRipple> Ripples; // oldest first
};

struct TRiverVertex {
    int32_t X = 0, Y = 0;
    uint8_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
    float U = 0.0f, V = 0.0f;
    float VLower = 0.0f; // v where the point ends a band (only the menu scene's rivers use it)
};

// The bounding box of one segment of a river: the points of two neighbouring rows.
struct TRiverSegmentBox {
    int16_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// A river: a grid of points, NumRows rows of PointsPerRow points across the river, drawn as one strip per
// pair of neighbouring rows with a texture that scrolls along it.
struct TRiver {
    std::vector<TRiverVertex> List1;
    std::vector<TRiverVertex> List2;
    std::vector<TRiverVertex> Points; // the vertex grid, row after row
    int32_t PointsPerRow = 0;
    int32_t NumRows = 0;
    int32_t Reserved32[3] = {0, 0, 0}; // stored words whose use is unknown; kept as loaded
    float TexOffset = 0.0f;            // added to every v; kept in (-1, 1)
    uint8_t Forward = 0;               // nonzero: the offset grows, else it shrinks
    float Speed = 0.0f; // in the file 1/10000 of a texture per step; PrepareRiver scales it to textures
    int32_t Reserved56[2] = {0, 0};
    std::vector<TRiverSegmentBox> SegmentBoxes; // one per segment, built by PrepareRiver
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
