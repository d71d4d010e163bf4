// The contents of the demo data's three paks. Each generator appends its files to the list of the pak
// that should hold them; GenerateDemoData writes the paks once all generators have run.
#pragma once

#include "tools/lib/pak_writer.h"

#include <string>
#include <vector>

struct DemoPakContents {
    std::vector<PakFile> Pak01; // maps listed by the map catalogue, and anything else
    std::vector<PakFile> Pak21; // maps that override "01"
    std::vector<PakFile> Pak25; // graphics that override both
};

// Writes "01", "21" and "25" into `dataDir` (a Linux path). False on a bad name or a write failure.
bool WriteDemoPaks(const std::string &dataDir, const DemoPakContents &contents);
