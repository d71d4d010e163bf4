#include "core/player_view.h"

#include "core/err_sites.h"

float Zoom = 0.0f;
int32_t ViewX = 0, ViewY = 0;
int16_t ViewWidth = 720, ViewHeight = 534;
int16_t ClipWidth = 719, ClipHeight = 533;
uint16_t FadeLevel = 255;
uint8_t AlphaTable[256];

namespace {
// No fade until a view sets one: the table starts as the identity.
const bool AlphaTableReady = [] {
    for (int i = 0; i < 256; ++i)
        AlphaTable[i] = static_cast<uint8_t>(i);
    return true;
}();
} // namespace

// The view code is not in yet: a player's view stays as the record was created.
void UpdatePlayerView(uint16_t player) {
    SetErrSite(1600);
    (void)player;
}
