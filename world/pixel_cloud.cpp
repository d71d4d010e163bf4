#include "world/pixel_cloud.h"

// Pixel clouds and bolts are not built yet: nothing is drawn.
void DrawPixelCloud(int32_t, int32_t, const TPixelCloud &) {}
void DrawLightningBolt(const TLightningBolt &, bool, int32_t) {}
