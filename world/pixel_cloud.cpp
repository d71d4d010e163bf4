#include "world/pixel_cloud.h"

const TBoltPoint HandOffsets[16] = {{156, 101}, {165, 103}, {172, 108}, {177, 115}, {177, 122}, {173, 129},
                                    {166, 135}, {156, 138}, {145, 138}, {135, 135}, {127, 130}, {123, 123},
                                    {123, 116}, {127, 109}, {134, 104}, {144, 101}};

// Pixel clouds are not built yet: a dead body leaves no cloud.
void InitPixelCloud(TPixelCloud &, const TFrameRec *) {}
void TickPixelCloud(TPixelCloud &) {}
void DrawPixelCloud(int32_t, int32_t, const TPixelCloud &) {}

// The bolts' jagged lines are not built yet: a bolt runs straight from its start to its end.
void AimLightningBolt(TLightningBolt &Bolt, int32_t, int32_t) {
    const int32_t n = static_cast<int32_t>(Bolt.Points.size());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t d = n > 1 ? n - 1 : 1;
        Bolt.Points[i] = {Bolt.StartX + (Bolt.EndX - Bolt.StartX) * i / d,
                          Bolt.StartY + (Bolt.EndY - Bolt.StartY) * i / d};
    }
}

void DrawLightningBolt(const TLightningBolt &, bool, int32_t) {}
