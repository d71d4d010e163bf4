// libFuzzer target over the shadow graphics file reader (".fcS"), with the frames it accepts walked
// and their shades scaled.
#include "data/binio.h"
#include "tests/fuzz/graphics_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    BinReader r(data, size);
    ReadShadowSetFcS(r, "fuzz.fcS", FuzzSet, FuzzFirst, 0.8f, false);
    ExerciseLoadedFrames();
    ClearLoadedFrames();
    return 0;
}
