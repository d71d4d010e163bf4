// In-memory maps for the walk space, for tests and benchmarks: frames that carry block and walk quads,
// placed in the loaded map's cells, with each cell's block and walk lists filled the way map
// preparation fills them (mirrored on rock maps, scaled, entered in every cell of the box). And the
// walk data the map tools add to finished map files: the walk points a full load builds and, per cell,
// the walk points worth testing from it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "data/graphics_sets.h"
#include "data/map_types.h"

// Corners (left, top), (right, top), (right, bottom), (left, bottom).
TQuad32 RectQuad(int32_t left, int32_t top, int32_t right, int32_t bottom);

class WalkMap {
public:
    // Frees any loaded map and allocates a fresh one; the destructor frees it.
    WalkMap(uint32_t floors, uint32_t width, uint32_t height, uint32_t world = 0);
    ~WalkMap();
    WalkMap(const WalkMap &) = delete;
    WalkMap &operator=(const WalkMap &) = delete;

    // A frame whose quads are relative to its anchor.
    const TFrameRec &Frame(const std::vector<TQuad32> &blockQuads,
                           const std::vector<TQuad32> &walkQuads = {});
    // Places the frame at (x, y) in the cell that holds the point and enters its quads in the cells.
    void Place(int32_t floor, const TFrameRec &frame, int16_t x, int16_t y, int16_t scale = 256,
               bool mirrored = false);
    // A block rectangle: a frame with one quad, anchored at the rectangle's top-left corner.
    void BlockRect(int32_t floor, int32_t left, int32_t top, int32_t right, int32_t bottom);
    // One walk quad per cell over the whole floor (each cell's own square, edges inside).
    void WalkEverywhere(int32_t floor);

private:
    std::deque<std::unique_ptr<TFrameRec>> frames_;
};

struct DemoPakContents;

// Chunks 20 (the walk points, without links) and 21 (every cell's list of walk points that may be
// seen from it) for the map loaded and prepared now, ready to append to its file.
std::vector<uint8_t> WalkPointListChunks();
// Loads every playable map of the paks (their graphics from the paks already written to dataDir) and
// appends its walk point lists to it. The caller writes the paks again. False when a map fails to load.
bool AddWalkPointLists(const std::string &dataDir, DemoPakContents &paks);
