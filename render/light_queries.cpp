// The light queries are not built yet: they leave the caller's colour as it is.
#include "render/light_queries.h"

void GetGridLightAt(int32_t, int32_t, int32_t, uint8_t &, uint8_t &, uint8_t &) {}

void GetStaticLightAt(int32_t, int32_t, int32_t, uint8_t &, uint8_t &, uint8_t &) {}
