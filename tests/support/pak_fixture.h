// Builds the three data paks of a test in a temporary folder and opens them as the game does.
#pragma once

#include "tests/support/temp_dir.h"
#include "tools/lib/pak_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

PakFile MakePakFile(const std::string &name, const std::string &text);

class PakFixture {
public:
    PakFixture() = default;
    ~PakFixture(); // closes the paks
    PakFixture(const PakFixture &) = delete;
    PakFixture &operator=(const PakFixture &) = delete;

    // The files of each pak; a pak left unset is not written at all (missing pak).
    std::optional<std::vector<PakFile>> Pak01, Pak21, Pak25;

    // Writes the set paks, points PakPath at the folder and runs OpenDataPaks.
    void Open();
    const TempDir &Dir() const { return dir_; }

private:
    TempDir dir_;
};

// Reads n bytes from PakStream at its current position (fewer when the stream ends).
std::vector<uint8_t> ReadFromPakStream(size_t n);
std::string ReadTextFromPakStream(size_t n);
