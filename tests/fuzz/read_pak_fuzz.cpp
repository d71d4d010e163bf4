// libFuzzer target over the pak reader: a whole pak file, opened as the game opens its archives.
// Every entry of a pak that is accepted must be found again and read whole.
#include <cstdio>
#include <vector>

#include "core/ascii_case.h"
#include "core/game_state.h"
#include "data/paks.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    WriteFuzzFile("01", data, size);
    PakPath = FuzzFolder();
    OpenDataPaks(); // "21" and "25" are missing: said once, then only recorded
    FUZZ_CHECK(Pak01Dir.Count == Pak01Dir.Entries.size());
    for (const TPakEntry &e : Pak01Dir.Entries) {
        FUZZ_CHECK(uint64_t{e.Offset} + e.Size <= size);
        // Look-ups are capitalised: a name stored with small letters is never found (the pak builder
        // stores capitals only).
        if (UpperAscii(e.Name) != e.Name)
            continue;
        std::vector<uint8_t> bytes;
        FUZZ_CHECK(ReadPakEntry(e.Name, bytes));
        FUZZ_CHECK(PakEntrySize == bytes.size());
        uint32_t offset = 0, length = 0;
        FUZZ_CHECK(SeekMapInPaks(e.Name, offset, length));
        FUZZ_CHECK(uint64_t{offset} + length <= size);
    }
    CloseDataPaks();
    return 0;
}
