// libFuzzer target over the saved-hero reader: any file must read as a hero or be refused, and a hero
// read once must be written and read back unchanged.
#include <vector>

#include "data/saves.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
bool Same(const tSP_SaveGame &a, const tSP_SaveGame &b) {
    return a.Name == b.Name && a.Hero == b.Hero && a.Palette == b.Palette &&
           a.LevelReached == b.LevelReached && a.Points == b.Points && a.StrengthPoints == b.StrengthPoints &&
           a.SpeedPoints == b.SpeedPoints && a.Level == b.Level && a.WorldVideos == b.WorldVideos &&
           a.Difficulty == b.Difficulty;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tSP_SaveGame hero;
    if (!ReadSaveBytes(std::vector<uint8_t>(data, data + size), hero)) {
        FUZZ_CHECK(hero.Name == SaveReadFailedName);
        return 0;
    }
    FUZZ_CHECK(!hero.Name.empty() && hero.Name.size() <= 255);
    FUZZ_CHECK(hero.Hero >= 1 && hero.Hero <= 7 && hero.Palette <= 2);
    FUZZ_CHECK(hero.LevelReached <= 20 && hero.Level <= 19 && hero.WorldVideos <= 4 && hero.Difficulty <= 2);
    tSP_SaveGame back;
    FUZZ_CHECK(ReadSaveBytes(BuildSaveFile(hero), back));
    FUZZ_CHECK(Same(hero, back));
    return 0;
}
