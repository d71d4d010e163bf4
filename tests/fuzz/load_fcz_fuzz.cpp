// libFuzzer target over the paletted graphics file reader (".fcZ"), with the frames it accepts walked.
#include "data/binio.h"
#include "tests/fuzz/graphics_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    BinReader r(data, size);
    ReadFrameSetFcZ(r, "fuzz.fcZ", FuzzSet, FuzzFirst, false);
    ExerciseLoadedFrames();
    ClearLoadedFrames();
    return 0;
}
