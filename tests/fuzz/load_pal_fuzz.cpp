// libFuzzer target over the palette reader (".pal").
#include <memory>

#include "data/binio.h"
#include "data/graphics_files.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    BinReader r(data, size);
    std::unique_ptr<uint8_t[]> palette;
    const bool read = ReadPaletteData(r, palette);
    // One byte short of this size must be refused, while bytes past it do no harm; a refusal
    // leaves the pointer null.
    FUZZ_CHECK(read == (size >= 28 + PaletteSize));
    FUZZ_CHECK(read == (palette != nullptr));
    return 0;
}
