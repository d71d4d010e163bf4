// libFuzzer target over the reader of ".MapList" play-list files. Whatever the bytes, the list keeps at
// most 100 entries, each a map of the catalogue with a repeat of 1..32767, and its total of games is the
// sum of the repeats within 0..32767.
#include <algorithm>

#include "core/map_catalogue.h"
#include "frontend/play_list.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        ClearWorldTable();
        for (const char *name :
             {"MAP01_01.mpk", "MAP01_04.mpk", "MAP02_04.mpk", "MAP03_01.mpk", "MAP04_02.mpk"})
            RegisterExtraMap(name, true);
        return true;
    }();
    (void)ready;
    PlayList = tCurrent_Map_List{};
    ReadMapListBytes(data, size);
    FUZZ_CHECK(PlayList.Count >= 0 && PlayList.Count <= PlayListCapacity);
    FUZZ_CHECK(PlayList.ScrollTop >= 0 && PlayList.ScrollTop <= PlayListCapacity);
    int32_t sum = 0;
    for (int i = 0; i < PlayList.Count; ++i) {
        const TPlayListEntry &e = PlayList.Entries[i];
        FUZZ_CHECK(e.Repeat >= 1);
        FUZZ_CHECK(e.World >= 0 && e.World < 4);
        FUZZ_CHECK(e.Level >= 0 && e.Level < WorldTable[e.World].Count);
        FUZZ_CHECK(e.FileName.size() > 4);
        sum += e.Repeat;
    }
    FUZZ_CHECK(PlayList.TotalGames == std::min<int32_t>(sum, 32767));
    // What was read is written back within a file of the same layout.
    const std::vector<uint8_t> again = MapListBytes();
    FUZZ_CHECK(again.size() >= 4 && again[0] == PlayList.Count);
    return 0;
}
