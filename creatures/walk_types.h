// Records of the beasts' spawners and of the walk graph that the map file carries. Types only; the
// tables are in creatures/spawners.h and creatures/walk_data.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "world/world_types.h"

constexpr int BeastSpawnerTableSize = 201;
constexpr int WalkPolygonTableSize = 201;
constexpr int WalkPointTableSize = 5001;

struct TBeastSpawner {
    int32_t X = 0, Y = 0;
    uint8_t Floor = 0;
    uint8_t Kind = 0;
    uint8_t DirMask = 0;                // bit d: 8-way start direction d allowed
    uint8_t DirCount = 0;               // set bits of DirMask
    int32_t MinDelay = 0, MaxDelay = 0; // steps between births
    int32_t Limit = 0;                  // most live beasts
    int32_t Timer = 0;                  // steps until the next birth
    int32_t Live = 0;
};

// A non-walkable area given as a triangle strip or fan.
struct TWalkPolygon {
    int32_t Floor = 0;
    uint32_t Tag = 0;    // low 16 bits copied into the polygon's triangles
    uint16_t Kind = 0;   // 0 strip, 1 fan around the first point
    uint16_t Active = 0; // 0: ignored
    std::vector<TMapPoint16> Points;
};

// Code that changes a walk point's links or open count outside the walk-graph routines calls
// ForgetVisibleWalkPoints (creatures/walk_paths.h) afterwards.
struct TWalkPoint {
    int32_t X = 0, Y = 0;
    uint8_t Floor = 0;
    std::vector<uint16_t> Links;
    std::vector<uint8_t> LinkMarks;
    std::vector<uint16_t> LinkCosts;
    int16_t OpenLinkCount = 0;
    uint16_t Prev = 0;
    int32_t Dist = 0;
    uint8_t Done = 0;

    int16_t LinkCount() const { return static_cast<int16_t>(Links.size()); }
};

// The links of a point that can be read: both arrays cover them.
inline int32_t UsableLinks(const TWalkPoint &p) {
    return static_cast<int32_t>(std::min(p.Links.size(), p.LinkCosts.size()));
}
// The open links of a point (they come first), as far as its usable links go.
inline int32_t OpenLinks(const TWalkPoint &p) {
    return std::clamp<int32_t>(p.OpenLinkCount, 0, UsableLinks(p));
}
