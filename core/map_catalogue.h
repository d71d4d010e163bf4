#pragma once

// Registers the extra maps found in the archives.
void ScanExtraMaps();
