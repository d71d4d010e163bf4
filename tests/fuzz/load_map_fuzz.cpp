// libFuzzer target over the map loader, map preparation and play on the loaded map: any byte string
// must load or be refused without a fault. The map comes from memory without graphics, so nothing is
// written and GL is never touched; an even-sized input loads as a level (every preparation pass) and,
// when it loads, computer players start on its start points and play a few game steps; an odd-sized
// one loads as a menu scene.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/tutorial.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "platform/gl.h"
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

// A single-player game of computer players, as a level starts it, with no window or sound.
void PrepareGame() {
    FillGlTableWithNoOps(gl);
    InitWindowLayout();
    GameConfig = TGameConfig{};
    SetDefaultKeyBindings();
    NetGame = IsServer = SplitScreen = InGameMenu = ChatInput = 0;
    InMenu = 0;
}

constexpr int PlayingComputers = 3;
constexpr int PlayedSteps = 6;

// Computer players on the map's first start points play a few steps from a fixed seed.
void PlayAFewSteps() {
    TutorialReset();
    LevelOver = 0;
    std::memset(KeyDownTable, 0, sizeof KeyDownTable);
    FrameTicks = 1;
    GameTime = 0;
    RandSeed = 1;
    const uint32_t starts = std::min<uint32_t>(StartPointCount, PlayingComputers);
    for (uint32_t i = 0; i < starts; ++i) {
        const TStartPoint &s = StartPoints[i];
        AddPlayer("Fuzz", true, static_cast<int>(i % 3), static_cast<int>(1 + i), 0,
                  static_cast<uint8_t>(s.Floor), s.X, s.Y, s.Facing, false, false, false);
    }
    LocalPlayer1 = PlayerCount > 0 ? 0 : -1;
    LocalPlayer2 = -1;
    for (int step = 0; step < PlayedSteps && PlayerCount > 0 && !LevelOver; ++step) {
        GameFrame();
        GameTime += FrameTicks;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        RegisterFrames();
        PrepareGame();
        return true;
    }();
    (void)ready;
    const bool menuScene = size % 2 == 1;
    if (LoadMapFromBytes("fuzz.mpk", std::vector<uint8_t>(data, data + size), false, menuScene) && !menuScene)
        PlayAFewSteps();
    // The map and its players go with the input: every input starts from no map, and what an input
    // allocates it frees (an input that ends holding more memory than it started with is run a second
    // time by the fuzzer's leak check).
    FreeMap();
    return 0;
}
