// The world map catalogue is not built yet: no extra maps are registered.
#include "core/map_catalogue.h"

void ScanExtraMaps() {}
