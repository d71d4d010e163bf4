/*
 * Checks the floor and map point an event carries, and picks a grey level by world.
 */
#include "world/hero_item_rules.h"

#include "core/players.h"
#include "data/map_data.h"
#include "net/packed_position.h"
#include "render/lights.h"
#include "world/light_sampling.h"

bool EventFloorValid(int32_t Floor) {
    // The sign test comes first, so the cast cannot turn a negative floor into a large index.
    return Floor >= 0 && static_cast<uint32_t>(Floor) < MapLayerCount;
}

bool EventPosition(std::span<const uint8_t> Event, size_t Offset, int16_t &X, int16_t &Y) {
    if (Event.size() < Offset + 3)
        return false;
    const PackedPosition packed{Event[Offset], Event[Offset + 1], Event[Offset + 2]};
    UnpackPosition(packed, X, Y);
    return true;
}

uint8_t HeroItemGreyLevel(int32_t X, int32_t Y, int32_t LitScale, int32_t LitBase, uint8_t Forest) {
    uint8_t r = 0, g = 0, b = 0;
    switch (WorldNumber) {
    case 0:
    case 1:
        GetLightColorAt(X, Y, r, g, b);
        // Integer steps from left to right: channels 90, 120, 150 average 120; with LitScale 200
        // and LitBase 55 that gives 94 + 55 = 149.
        return static_cast<uint8_t>((r + g + b) / 3 * LitScale / 255 + LitBase);
    case 2:
        return Forest;
    case 3:
        GetDynamicLightAt(static_cast<int16_t>(X), static_cast<int16_t>(Y), 0, r, g, b);
        return static_cast<uint8_t>((LightRamp[r] + LightRamp[g] + LightRamp[b]) / 3 * 200 / 255 + 55);
    default:
        return 255;
    }
}
