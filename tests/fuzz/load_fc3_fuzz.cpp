// libFuzzer target over the true-colour graphics file reader (".fc3"), with the frames it accepts
// walked, rasterized and scaled as the game does.
#include "data/binio.h"
#include "tests/fuzz/graphics_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    BinReader r(data, size);
    ReadFrameSetFc3(r, "fuzz.fc3", FuzzSet, FuzzFirst, (size & 1) != 0, false);
    ExerciseLoadedFrames();
    ClearLoadedFrames();
    return 0;
}
