/*
 * Writes the paks a test has set into its temporary folder, opens them through OpenDataPaks and
 * reads bytes back from PakStream. The destructor body closes the paks before the folder member is
 * destroyed.
 */
#include "tests/support/pak_fixture.h"

#include "core/game_state.h"
#include "data/paks.h"

#include <stdexcept>

PakFile MakePakFile(const std::string &name, const std::string &text) {
    return PakFile{name, std::vector<uint8_t>(text.begin(), text.end())};
}

PakFixture::~PakFixture() {
    CloseDataPaks();
}

void PakFixture::Open() {
    const struct {
        const char *name;
        const std::optional<std::vector<PakFile>> &files;
    } paks[] = {{"01", Pak01}, {"21", Pak21}, {"25", Pak25}};
    for (const auto &p : paks) {
        std::string error;
        // An unset pak is skipped, while a set but empty list still goes to WritePak.
        if (p.files && !WritePak(dir_.File(p.name), *p.files, &error))
            throw std::runtime_error("test pak: " + error);
    }
    PakPath = dir_.Path();
    OpenDataPaks();
}

std::vector<uint8_t> ReadFromPakStream(size_t n) {
    std::vector<uint8_t> out(n);
    if (PakStream == nullptr)
        return {};
    out.resize(PakStream->Read(out.data(), n));
    return out;
}

std::string ReadTextFromPakStream(size_t n) {
    std::vector<uint8_t> b = ReadFromPakStream(n);
    return std::string(b.begin(), b.end());
}
