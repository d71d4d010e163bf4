// A small map for the terrain and map-view tests: frames of graphics set 30 with their own texture names
// and meshes, placed in the cells of floor 0, then ordered and rowed as map preparation does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/cell_frames.h"
#include "data/graphics_sets.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"
#include "world/floors.h"

constexpr int SceneSet = 30;

class TerrainScene {
public:
    TerrainScene(uint32_t width, uint32_t height, uint32_t world) : map(1, width, height, world) {
        ResetLightsAndView();
        SetView(0, 0, 720, 534);
    }
    ~TerrainScene() {
        for (int i = 0; i < FrameSlotCount; ++i)
            FrameTable[SceneSet][i].reset();
    }
    // Frame `index` of the set: a 2 x 2 mesh over the box Left..Right x Top..Bottom (anchor at 256),
    // drawn from texture `index` + 1 with the given layer and object kind.
    TFrameRec &Frame(int index, int left, int top, int right, int bottom, int16_t layer, uint16_t kind = 0) {
        auto f = AtlasFrame(left, top, right, bottom, static_cast<uint32_t>(index + 1));
        GridMesh(*f, 2, 2);
        SetFramePropertyWord(*f, 0, static_cast<uint16_t>(layer));
        SetFramePropertyWord(*f, 1, kind);
        FrameTable[SceneSet][index] = std::move(f);
        GraphicsSets[SceneSet].FrameCount = std::max<uint32_t>(GraphicsSets[SceneSet].FrameCount, index + 1);
        return *FrameTable[SceneSet][index];
    }
    // Places frame `index` at (x, y) in its cell; an object when IsObject is set, linked to Link. The
    // placed frame carries a mesh of its own (as map preparation gives the caves' frames).
    TPlacedFrame &Place(int index, int16_t x, int16_t y, bool isObject = false, uint16_t link = 0) {
        const TFrameRec &f = *FrameTable[SceneSet][index];
        TPlacedFrame &p = map.Cell(0, x / CellSize, y / CellSize).Frames.emplace_back();
        p.Set = SceneSet;
        p.Frame = static_cast<uint16_t>(index);
        p.FrameRec = &f;
        p.X = x;
        p.Y = y;
        std::copy(std::begin(f.Properties), std::end(f.Properties), p.Props);
        p.Layer = p.PropWord(0);
        p.IsMapObject = isObject ? 1 : 0;
        p.SetPropWord(2, link);
        for (int i = 0; i < f.QuadCount; ++i) {
            TMeshVert &m = p.MeshVerts.emplace_back();
            for (int k = 0; k < 4; ++k)
                m.X[k] = f.Quads[i].Screen[k].X, m.Y[k] = f.Quads[i].Screen[k].Y;
        }
        return p;
    }
    // The cell order and the ground rows of floor 0, as map preparation leaves them.
    void Prepare() {
        SelectFloor(0);
        SortCellFrames();
        MAKE_GROUND_FRM_SORT();
        SelectFloor(0);
    }

    MapFixture map;
};
