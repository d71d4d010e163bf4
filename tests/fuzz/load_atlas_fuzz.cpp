// libFuzzer target over the atlas layouts (".fct"): a layout is read, its pages rasterized from a
// fixed graphics set, bled and "uploaded" to a GL table that does nothing, and its frames bound.
#include <vector>

#include "core/game_state.h"
#include "data/binio.h"
#include "data/graphics_files.h"
#include "data/texture_list.h"
#include "platform/gl.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/lib/fuzz_seeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        FillGlTableWithNoOps(gl);
        DataPath.clear();
        const std::vector<uint8_t> set = FuzzAtlasFrameSet();
        BinReader r(set);
        FUZZ_CHECK(ReadFrameSetFc3(r, FuzzAtlasSetFile, 30, 0, false, false));
        return true;
    }();
    (void)ready;
    const std::vector<uint8_t> image(data, data + size);
    ttexturelist list;
    list.LoadTexturesFromImage("fuzz", image, 0x2601 /* GL_LINEAR */, 0.9f, 1.1f);
    // The logo atlas takes the three-byte path for every page.
    list.LoadTexturesFromImage("Logos", image, 0x2601, 1.0f, 1.0f);
    return 0;
}
