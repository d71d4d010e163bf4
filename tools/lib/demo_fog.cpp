/*
 * Makes square fog and mist tiles from sums of waves. Billows gives a density for each pixel, and
 * FogPicture colours it as cloud or mist. DemoFogFrame takes its settings from the Looks table by
 * frame index, while DemoMistFrame is given a name and seed directly. There is no random source,
 * so the same seed gives the same picture.
 */
#include "tools/lib/demo_fog.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/demo_graphics.h"
#include "tools/lib/frame_canvas.h"

namespace {

constexpr int FogSide = 256;
constexpr float Tau = 6.2831853f;

struct TFogLook {
    int Index;
    const char *Name; // "" for the plain name of the set
    bool Cloud;       // rocks: white clouds over blue-grey gaps; forest: grey-white mist
    int Seed;         // varies the waves between pictures
};

// Being listed here is also what makes IsDemoFogFrame answer true for an index of the Effects set.
constexpr TFogLook Looks[] = {
    {13, "02_forest_fog.ppq", false, 1}, {65, "", false, 4}, {67, "", false, 9}, // the forest jets' dust
    {15, "05_rock_fog.ppq", true, 2},    {68, "", true, 5},  {69, "", true, 7}};

const TFogLook *LookOf(int index) {
    for (const TFogLook &l : Looks)
        if (l.Index == index)
            return &l;
    return nullptr;
}

// Soft billows from waves whose periods divide the tile, so its edges meet without a seam; 0..1.
float Billows(int x, int y, int seed) {
    // Each wave makes a whole number of cycles over the tile, as a, b and k are integers; the seed
    // changes those counts and shifts the phases. For seed 1 and k = 1, a is 2 and b is 1.
    const float fx = static_cast<float>(x) / FogSide, fy = static_cast<float>(y) / FogSide;
    float v = 0, sum = 0;
    for (int k = 1; k <= 4; ++k) {
        const float weight = 1.0f / static_cast<float>(k);
        const int a = k + seed % 3, b = k + (seed + k) % 2;
        v += weight * std::sin(Tau * (a * fx + b * fy) + static_cast<float>(seed * k)) *
             std::cos(Tau * (b * fx - k * fy) + static_cast<float>(seed + k));
        sum += weight;
    }
    // Dividing by the sum of weights (about 2.08) brings v into -1..1. The factor 1.6 then raises
    // the contrast, and the clamp cuts off what goes beyond 0..1.
    return std::clamp(0.5f + 0.5f * v / sum * 1.6f, 0.0f, 1.0f);
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}

} // namespace

bool IsDemoFogFrame(const std::string &setFile, int index) {
    return setFile == "Effects" && LookOf(index) != nullptr;
}

namespace {
TFc3FrameData FogPicture(const std::string &name, bool cloud, int seed) {
    TFrameCanvas c(FogSide, FogSide, 256 - FogSide / 2, 256 - FogSide / 2);
    for (int y = 0; y < FogSide; ++y)
        for (int x = 0; x < FogSide; ++x) {
            const float v = Billows(x, y, seed);
            TInk ink;
            if (cloud) {
                // The power darkens middle values more than high ones, which widens the gaps
                // between clouds: v = 0.5 gives about 0.354 and a red of 135. Full density comes
                // out white in both looks.
                const float puff = std::pow(v, 1.5f);
                ink = TInk::Rgb(Byte(70 + 185 * puff), Byte(85 + 170 * puff), Byte(120 + 135 * puff));
            } else {
                ink = TInk::Rgb(Byte(110 + 145 * v), Byte(115 + 140 * v), Byte(120 + 135 * v));
            }
            c.Set(256 - FogSide / 2 + x, 256 - FogSide / 2 + y, ink);
        }
    return MakeFc3Frame(name, c);
}
} // namespace

// Only for an index that IsDemoFogFrame accepts: LookOf returns null for others, and the result is
// used without a check.
TFc3FrameData DemoFogFrame(int index) {
    const TFogLook &look = *LookOf(index);
    return FogPicture(look.Name[0] != '\0' ? look.Name : DemoFrameName("Effects", index), look.Cloud,
                      look.Seed);
}

// Uses the mist colours with no table lookup, so any name and seed will do.
TFc3FrameData DemoMistFrame(const std::string &name, int seed) {
    return FogPicture(name, false, seed);
}
