// Frames and loads for tests of map preparation: maps written with the map builder, loaded without
// graphics, so their frames resolve by name in the menu's map set, which the test fills.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/graphics_sets.h"
#include "tools/lib/map_builder.h"
#include "tools/lib/pak_writer.h"

// One frame of the test set. The box is the frame's canvas box (the anchor is canvas point 256, 256);
// shapes, heights and mesh are anchor-relative.
struct TTestFrame {
    TTestFrame(std::string name, int16_t layer = 8, uint16_t kind = 0, int32_t left = 224, int32_t top = 224,
               int32_t right = 287, int32_t bottom = 287)
        : Name(std::move(name)), Layer(layer), Kind(kind), Left(left), Top(top), Right(right),
          Bottom(bottom) {}

    std::string Name;
    int16_t Layer;
    uint16_t Kind;
    int32_t Left, Top, Right, Bottom;
    std::vector<TShapeQuad> Walk, Block, Sight; // the frame's first, second and third shape lists
    std::vector<THeightQuad> Heights;
    std::vector<TFrameQuad> Mesh;
};

// Replaces the menu's map set with these frames, frame i in slot i.
void SetTestFrames(const std::vector<TTestFrame> &frames);
// Loads the builder's map from memory without graphics, as a level (or a menu scene).
bool LoadBuiltMap(const MapBuilder &b, bool menuScene = false, const std::string &name = "test.mpk");
// True when the error-site trail holds a data-error report; clears the trail.
bool TakeReport();
// Loads the map and gives the number of data errors the load reported beyond those a load of a bare
// map reports (tests load without the game's data).
uint32_t ReportsOfLoad(const MapBuilder &b, bool menuScene = false);
// Opens paks holding the demo data's maps and world graphics and calls visit for every campaign map
// (map0D_nn), its world and level, with the world's main set put in the menu's map set, where a map
// loaded without graphics finds its frames.
void ForEachDemoLevelMap(
    const std::function<void(const PakFile &file, unsigned world, unsigned level)> &visit);
