// The demo-data generator: builds a complete, deterministic data folder from nothing.
#pragma once

#include <string>

// Writes the demo data into `dataDir` (created when missing). Returns false on a write failure. The files
// the game writes there as it is played (saves, play lists, records) are left as they are; the demo play
// list is written only where there is no last play list yet.
bool GenerateDemoData(const std::string &dataDir);
