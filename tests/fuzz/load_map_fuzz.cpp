// libFuzzer target over the map loader: any byte string must load or be refused without a fault.
// The map comes from memory, without graphics and as a menu scene, so nothing is written and GL is
// never touched.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/graphics_sets.h"
#include "data/map_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool framesReady = [] {
        // A few frames in the menu's map set, so placed frames resolve and cells fill.
        for (int i = 0; i < 4; ++i) {
            auto frame = std::make_unique<TFrameRec>();
            frame->Name = "f" + std::to_string(i);
            SetFramePropertyWord(*frame, 0, static_cast<uint16_t>(i + 1));
            FrameTable[SetMenuMap][i] = std::move(frame);
        }
        GraphicsSets[SetMenuMap].FrameCount = 4;
        return true;
    }();
    (void)framesReady;
    LoadMapFromBytes("fuzz.mpk", std::vector<uint8_t>(data, data + size), false, true);
    return 0;
}
