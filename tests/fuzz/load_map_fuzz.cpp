// libFuzzer target over the map loader and map preparation: any byte string must load or be refused
// without a fault. The map comes from memory without graphics, so nothing is written and GL is never
// touched; an even-sized input loads as a level (every preparation pass), an odd-sized one as a menu
// scene.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/graphics_sets.h"
#include "data/map_loader.h"
#include "tools/lib/graphics_writers.h"

namespace {

template <typename T> std::unique_ptr<T[]> One(const T &v, uint16_t &count) {
    count = 1;
    std::unique_ptr<T[]> out(new T[1]);
    out[0] = v;
    return out;
}

// Frames "f0".."f4" of the menu's map set, where a map loaded without graphics finds its frames:
// ground of layers 1 and 2 with walk quads, heights and meshes, a wall, an area and a door.
void RegisterFrames() {
    const struct {
        int16_t layer;
        uint16_t kind;
    } kinds[] = {{1, 0}, {2, 0}, {8, 2}, {6, 70}, {8, 22}};
    for (int i = 0; i < 5; ++i) {
        auto f = std::make_unique<TFrameRec>();
        f->Name = "f" + std::to_string(i);
        SetFramePropertyWord(*f, 0, static_cast<uint16_t>(kinds[i].layer));
        SetFramePropertyWord(*f, 1, kinds[i].kind);
        f->Left = 224 - 40 * i;
        f->Top = 224;
        f->Right = 287 + 40 * i;
        f->Bottom = 287 + 70 * i;
        f->ShapeQuads1 = One(ShapeRect(-32, -32, 31, 31), f->ShapeCount1);
        if (i >= 2) {
            f->ShapeQuads2 = One(ShapeRect(-40, -10, 40, 10), f->ShapeCount2);
            f->ShapeQuads3 = One(ShapeRect(-40, -10, 40, 10), f->ShapeCount3);
        }
        f->HeightQuads = One(HeightRect(-20, -20, 20, 20, static_cast<int16_t>(20 * i)), f->HeightQuadCount);
        f->Quads = One(FlatMeshQuad(-32, -32, 32, 32, 5), f->QuadCount);
        FrameTable[SetMenuMap][i] = std::move(f);
    }
    GraphicsSets[SetMenuMap].FrameCount = 5;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool framesReady = [] {
        RegisterFrames();
        return true;
    }();
    (void)framesReady;
    LoadMapFromBytes("fuzz.mpk", std::vector<uint8_t>(data, data + size), false, size % 2 == 1);
    return 0;
}
