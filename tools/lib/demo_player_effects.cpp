#include "tools/lib/demo_player_effects.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/demo_graphics.h"
#include "tools/lib/frame_canvas.h"

namespace {

constexpr int StoneFirst = 8, StoneLast = 11, ShadowFrame = 12, SparkFrame = 17, PrintFirst = 18,
              PrintLast = 24, RingFrame = 52;

// A pixel left empty.
const TInk Empty = TInk::Rgb(0, 0, 0, 0);

uint8_t Level(float v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}

// A square picture of side `side` centred on the anchor, each pixel from its distance to the centre
// (0 at the centre, 1 at the edge) and its offset.
template <typename F> TFc3FrameData RoundFrame(int index, int side, F ink) {
    TFrameCanvas c(side, side, 256 - side / 2, 256 - side / 2);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float dx = (x + 0.5f - side / 2.0f) / (side / 2.0f),
                        dy = (y + 0.5f - side / 2.0f) / (side / 2.0f);
            const TInk i = ink(std::hypot(dx, dy), dx, dy);
            if (i.A != 0)
                c.Set(256 - side / 2 + x, 256 - side / 2 + y, i);
        }
    return MakeFc3Frame(DemoFrameName("Effects", index), c);
}

// A grey pebble, lit from the upper left; each look a little different in shape and shade.
TFc3FrameData Stone(int index) {
    const int look = index - StoneFirst;
    const float squash = 1.0f + 0.15f * look;
    return RoundFrame(index, 16, [&](float, float dx, float dy) {
        const float r = std::hypot(dx * squash, dy / squash + 0.05f * look);
        if (r > 0.95f)
            return Empty;
        const float light = 1.0f - 0.55f * std::hypot(dx + 0.35f, dy + 0.35f);
        const float v = 70.0f + 120.0f * light + 8.0f * look;
        return TInk::Rgb(Level(v), Level(v * 0.95f), Level(v * 0.88f));
    });
}

// A soft dark blot under a stone.
TFc3FrameData Shadow() {
    return RoundFrame(ShadowFrame, 16, [](float r, float, float) {
        return r >= 1.0f ? Empty : TInk::Rgb(0, 0, 0, Level(170.0f * (1.0f - r * r)));
    });
}

// A four-pointed glint, white at its heart.
TFc3FrameData Spark() {
    return RoundFrame(SparkFrame, 32, [](float r, float dx, float dy) {
        const float rays = std::max(0.0f, 1.0f - 6.0f * std::min(std::abs(dx), std::abs(dy))) * (1.0f - r);
        const float a = std::clamp(std::max(rays, 1.0f - 2.2f * r), 0.0f, 1.0f);
        return a <= 0.0f ? Empty : TInk::Rgb(255, 255, Level(200.0f + 55.0f * a), Level(255.0f * a));
    });
}

// A thin ring of light with a soft glow on both sides.
TFc3FrameData Ring() {
    return RoundFrame(RingFrame, 128, [](float r, float, float) {
        const float crest = std::exp(-std::pow((r - 0.88f) / 0.06f, 2.0f));
        const float glow = 0.35f * std::exp(-std::pow((r - 0.8f) / 0.15f, 2.0f));
        const float a = std::min(1.0f, crest + glow);
        return a < 0.02f ? Empty
                         : TInk::Rgb(Level(200.0f + 55.0f * crest), Level(220.0f + 35.0f * crest), 255,
                                     Level(255.0f * a));
    });
}

// A left foot pointing up: sole and heel, with the toes, lighter for the smaller heroes. Drawn white so
// the print takes the tint of the feet.
TFc3FrameData Print(int index) {
    const int hero = index - PrintFirst + 1;
    const int length = hero == 5 ? 16 : hero == 2 || hero == 4 ? 11 : 13, width = hero == 5 ? 8 : 6;
    TFrameCanvas c(width + 2, length + 2, 256 - width / 2 - 1, 256 - length / 2 - 1);
    const int top = 256 - length / 2, left = 256 - width / 2;
    for (int y = 0; y < length; ++y)
        for (int x = 0; x < width; ++x) {
            const float fy = (y + 0.5f) / length, fx = (x + 0.5f) / width - 0.5f;
            const bool toes = fy < 0.22f && std::fmod(x + 0.5f, 2.0f) < 1.2f;
            const float halfWidth = fy < 0.55f ? 0.5f : 0.38f - 0.05f * (fy - 0.55f) / 0.45f;
            const bool sole = fy >= 0.25f && std::abs(fx + (fy > 0.6f ? 0.06f : 0.0f)) <= halfWidth;
            if (toes || sole)
                c.Set(left + x, top + y, TInk::Rgb(255, 255, 255, toes ? 200 : 255));
        }
    return MakeFc3Frame(DemoFrameName("Effects", index), c);
}

} // namespace

bool IsDemoPlayerEffectFrame(const std::string &setFile, int index) {
    return setFile == "Effects" && ((index >= StoneFirst && index <= ShadowFrame) || index == SparkFrame ||
                                    (index >= PrintFirst && index <= PrintLast) || index == RingFrame);
}

TFc3FrameData DemoPlayerEffectFrame(int index) {
    if (index >= StoneFirst && index <= StoneLast)
        return Stone(index);
    if (index == ShadowFrame)
        return Shadow();
    if (index == SparkFrame)
        return Spark();
    if (index == RingFrame)
        return Ring();
    return Print(index);
}
