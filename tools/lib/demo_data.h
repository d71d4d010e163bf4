// The demo-data generator: builds a complete, deterministic data folder from nothing.
#pragma once

#include <string>

// Writes the demo data into `dataDir` (created when missing). Returns false on a write failure.
bool GenerateDemoData(const std::string &dataDir);
