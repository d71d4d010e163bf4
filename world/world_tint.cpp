/*
 * Resets the tint to white and rebuilds its ramp, only while WorldNumber is 2.
 */
#include "world/world_tint.h"

#include "core/err_sites.h"
#include "data/map_data.h"

uint8_t WorldTint[3] = {255, 255, 255};
uint8_t WorldTintRamp[256][3] = {};

void UpdateWorldTint() {
    SetErrSite(2822);
    if (WorldNumber != 2)
        return;
    for (uint8_t &c : WorldTint)
        c = 255;
    // With a white tint each entry equals its index.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            WorldTintRamp[i][k] = static_cast<uint8_t>(i * WorldTint[k] / 255);
}
