#include "tools/lib/demo_hero_items.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/lib/demo_graphics.h"
#include "tools/lib/frame_canvas.h"

namespace {

uint8_t Level(float v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}

struct Rgba {
    float R = 0, G = 0, B = 0, A = 0;
};

// A frame of w x h pixels whose top-left pixel lies at (dx0, dy0) from the anchor; the painter gets the
// pixel's offset from the anchor and returns its colour (alpha 0 leaves the pixel out).
TFc3FrameData Paint(int index, int w, int h, int dx0, int dy0,
                    const std::function<Rgba(float, float)> &painter) {
    TFrameCanvas c(w, h, 256 + dx0, 256 + dy0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba p = painter(static_cast<float>(dx0 + x) + 0.5f, static_cast<float>(dy0 + y) + 0.5f);
            if (p.A >= 1.0f)
                c.Set(256 + dx0 + x, 256 + dy0 + y,
                      TInk::Rgb(Level(p.R), Level(p.G), Level(p.B), Level(p.A)));
        }
    return MakeFc3Frame(DemoFrameName("Effects", index), c);
}

float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A small flame of a bomb's fire: a bright tongue, white in the core, its tip leaning by the index.
TFc3FrameData BombFlame(int i) {
    const float lean = (i % 4 - 1.5f) * 0.6f;
    return Paint(i, 16, 18, -8, -12, [&](float x, float y) {
        const float up = std::clamp(-y / 12.0f, 0.0f, 1.0f);
        const float width = 6.0f * (1.0f - up) + 1.0f;
        const float d = std::fabs(x - lean * up * 4.0f) / width;
        const float body = 1.0f - Smooth(0.6f, 1.0f, d) - Smooth(0.9f, 1.1f, up);
        const float base = y > 0 ? 1.0f - Smooth(2.0f, 5.0f, y) : 1.0f;
        const float a = 255.0f * std::clamp(body * base, 0.0f, 1.0f);
        const float core = 1.0f - Smooth(0.0f, 0.7f, d + up * 0.5f);
        return Rgba{255, 200 + 55 * core, 120 + 135 * core, a};
    });
}

// A bomb with its fuse burning down: variant v colours the shell, stage k shortens the fuse.
TFc3FrameData BombFuse(int i) {
    const int v = (i - 25) / 5, k = (i - 25) % 5;
    static const float Shell[4][3] = {{60, 60, 70}, {70, 50, 40}, {40, 60, 45}, {65, 45, 70}};
    const float fuse = 10.0f - 2.0f * static_cast<float>(k);
    const float sx = 3.0f + fuse * 0.6f, sy = -16.0f - fuse * 0.8f; // the spark at the fuse's end
    return Paint(i, 28, 36, -12, -30, [&](float x, float y) {
        const float shell = std::hypot(x, y + 8.0f);
        Rgba c;
        if (shell <= 8.0f) {
            const float light = 1.0f + 0.8f * std::max(0.0f, (-x - y - 8.0f) / 8.0f);
            c = Rgba{Shell[v][0] * light, Shell[v][1] * light, Shell[v][2] * light, 255};
        }
        // The fuse from the top of the shell up and to the right, as far as the spark.
        if (y < -15.0f && y >= sy) {
            const float t = (-15.0f - y) / (-15.0f - sy);
            if (std::fabs(x - (1.0f + t * (sx - 1.0f))) < 1.0f)
                c = Rgba{170, 150, 110, 255};
        }
        const float spark = std::hypot(x - sx, y - sy);
        if (spark < 4.0f)
            c = Rgba{255, 240 - 30 * spark, 120 - 25 * spark,
                     255 * (1.0f - spark / 4.0f) + (c.A > 0 ? c.A : 0)};
        return c;
    });
}

// A teleport's mark: a ring with four spokes turning inward (entrance, violet) or outward (exit, green).
TFc3FrameData TeleportMark(int i) {
    const bool entrance = i == 46;
    return Paint(i, 56, 56, -28, -28, [&](float x, float y) {
        const float r = std::hypot(x, y) / 28.0f, a = std::atan2(y, x);
        const float ring = std::exp(-std::pow((r - 0.82f) / 0.07f, 2.0f));
        const float twist = entrance ? -3.0f : 3.0f;
        const float spokes = std::pow(std::max(0.0f, std::cos(4.0f * a + twist * r)), 6.0f) *
                             Smooth(0.2f, 0.4f, r) * (1.0f - Smooth(0.7f, 0.8f, r));
        const float v = std::min(1.0f, ring + 0.8f * spokes);
        return entrance ? Rgba{200, 120 + 100 * v, 255, 255 * v} : Rgba{110 + 100 * v, 255, 170, 255 * v};
    });
}

// The glowing floor under both ends of a teleport.
TFc3FrameData TeleportBase() {
    return Paint(71, 64, 64, -32, -32, [](float x, float y) {
        const float r = std::hypot(x, y * 1.25f) / 32.0f;
        const float glow = (1.0f - Smooth(0.3f, 1.0f, r)) * (0.7f + 0.3f * std::cos(r * 9.0f));
        return Rgba{150 + 105 * glow, 190 + 65 * glow, 255, 220 * glow};
    });
}

// One ring of a magnet's reach: a thin bright circle over the whole frame.
TFc3FrameData MagnetRing() {
    return Paint(49, 64, 64, -32, -32, [](float x, float y) {
        const float r = std::hypot(x, y) / 32.0f;
        const float v = std::exp(-std::pow((r - 0.9f) / 0.05f, 2.0f));
        return Rgba{200, 230, 255, 255 * v};
    });
}

// A horseshoe magnet standing on the anchor: red arms, silver tips.
TFc3FrameData MagnetSprite() {
    return Paint(70, 28, 30, -14, -28, [](float x, float y) {
        const float cy = -17.0f; // centre of the bend
        const float r = std::hypot(x, y - cy);
        const bool bend = y <= cy && r >= 6.0f && r <= 12.0f;
        const bool arms = y > cy && y <= -2.0f && std::fabs(x) >= 6.0f && std::fabs(x) <= 12.0f;
        if (!bend && !arms)
            return Rgba{};
        if (arms && y > -8.0f)
            return Rgba{215, 220, 230, 255};
        const float shade = 0.7f + 0.3f * (x < 0 ? 1.0f : 0.6f);
        return Rgba{230 * shade, 40 * shade, 40 * shade, 255};
    });
}

// Fire: a small tongue of flame whose outline wavers from frame to frame; the trap draws it up to three
// times its size.
TFc3FrameData Fire(int i) {
    const float phase = static_cast<float>(i - 53) * 0.63f;
    return Paint(i, 16, 22, -8, -18, [&](float x, float y) {
        const float up = std::clamp(-y / 16.0f, 0.0f, 1.0f);
        const float sway = 1.5f * std::sin(phase + up * 5.0f) * up;
        const float width = 6.5f * std::pow(1.0f - up, 0.7f) + 0.5f;
        const float d = std::fabs(x - sway) / width;
        const float lick = 0.15f * std::sin(phase * 2.0f + x * 1.4f + y * 0.8f);
        const float body = (1.0f - Smooth(0.7f + lick, 1.0f, d)) * (1.0f - Smooth(2.0f, 4.0f, y));
        const float core = 1.0f - Smooth(0.0f, 0.8f, d + up);
        return Rgba{255, 150 + 105 * core, 60 + 170 * core, 255 * std::clamp(body, 0.0f, 1.0f)};
    });
}

// The fire trap's plate: a dark iron disc with a glowing cross of runes.
TFc3FrameData TrapPlate() {
    return Paint(63, 60, 60, -30, -30, [](float x, float y) {
        const float r = std::hypot(x, y) / 30.0f;
        if (r > 1.0f)
            return Rgba{};
        const float rim = Smooth(0.8f, 0.9f, r) * (1.0f - Smooth(0.95f, 1.0f, r));
        const float cross = std::min(std::fabs(x), std::fabs(y)) < 2.5f && r < 0.7f ? 1.0f : 0.0f;
        const float dot = std::hypot(x, y) < 5.0f ? 1.0f : 0.0f;
        const float glow = std::max(cross, dot);
        return Rgba{70 + 90 * rim + 170 * glow, 60 + 70 * rim + 60 * glow, 55 + 40 * rim, 255};
    });
}

} // namespace

bool IsDemoHeroItemFrame(const std::string &setFile, int index) {
    return setFile == "Effects" &&
           ((index >= 0 && index <= 7) || (index >= 25 && index <= 44) || index == 46 || index == 47 ||
            index == 49 || (index >= 53 && index <= 63) || index == 70 || index == 71);
}

TFc3FrameData DemoHeroItemFrame(int index) {
    if (index <= 7)
        return BombFlame(index);
    if (index <= 44)
        return BombFuse(index);
    if (index == 46 || index == 47)
        return TeleportMark(index);
    if (index == 49)
        return MagnetRing();
    if (index <= 62)
        return Fire(index);
    if (index == 63)
        return TrapPlate();
    return index == 70 ? MagnetSprite() : TeleportBase();
}
