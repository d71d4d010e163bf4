// A watcher of the path queries and of the changes to the walk blocks, in the order the game makes them:
// a benchmark records what the computer players ask on a level and asks it again with the same blocks.
// No watcher is set in the game.
#pragma once

#include <cstdint>
#include <vector>

#include "data/map_types.h"

// One FindWalkPath or FindWalkPathAlt call with its answer (the nodes and length only when found).
struct TWalkQuery {
    int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    uint8_t Floor0 = 0, Floor1 = 0;
    bool Avoiding = false; // FindWalkPathAlt, with the segment below
    int16_t AvoidFloor = 0, AX = 0, AY = 0, BX = 0, BY = 0;
    bool Found = false;
    int16_t NodeCount = 0;
    float Length = 0;
    std::vector<uint16_t> Nodes;
};

class TWalkWatcher {
public:
    virtual ~TWalkWatcher() = default;
    virtual void PathAnswered(const TWalkQuery &Query) = 0;
    // After the block quad entered or left the cells.
    virtual void BlockQuadChanged(int16_t Floor, const TWalkBlockQuad &Quad, bool Added) = 0;
    // After CloseWalkLinks (Reopened false) or ReopenWalkLinks.
    virtual void LinksUpdated(bool Reopened) = 0;
};

extern TWalkWatcher *WalkWatcher;
