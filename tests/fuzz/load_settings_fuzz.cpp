// libFuzzer target over the settings file: "game.ini" is loaded as the game starts, saved, loaded and
// saved again. Whatever the file held, the second save must write what the first one wrote: every
// setting the game keeps reads back as itself.
#include <vector>

#include "core/settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    GameIniPath = WriteFuzzFile("game.ini", data, size);
    LoadGameIni();
    SaveGameIni();
    std::vector<uint8_t> first;
    FUZZ_CHECK(ReadWholeFile(GameIniPath, first));
    LoadGameIni();
    SaveGameIni();
    std::vector<uint8_t> second;
    FUZZ_CHECK(ReadWholeFile(GameIniPath, second));
    FUZZ_CHECK(first == second);
    return 0;
}
