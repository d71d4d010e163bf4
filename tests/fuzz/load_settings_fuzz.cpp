// libFuzzer target over the settings file: "game.ini" is loaded as the game starts, saved, loaded and
// saved again. Whatever the file held, the second save must write what the first one wrote: every
// setting the game keeps reads back as itself. A text read whole and written back with nothing changed
// comes back byte for byte (line ends and byte-order marks too). The file's text is read and written in
// memory, by the same reader and the same settings code as the file (no file per input).
#include <string>
#include <string_view>

#include "core/settings.h"
#include "platform/ini.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
// Loads the settings from the text and returns what saving them writes.
std::string LoadAndSave(std::string_view text) {
    TIniFile ini(GameIniPath, text);
    ReadGameIni(ini);
    WriteGameIni(ini);
    return ini.Text();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    GameIniPath = "game.ini";
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (const TIniFile unchanged(GameIniPath, text); !unchanged.WideText() && !unchanged.Truncated())
        FUZZ_CHECK(unchanged.Text() == text);
    const std::string first = LoadAndSave(text);
    const std::string second = LoadAndSave(first);
    FUZZ_CHECK(first == second);
    return 0;
}
