#include "tools/lib/demo_panel_graphics.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "tools/lib/demo_graphics.h"
#include "tools/lib/frame_canvas.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

uint8_t Clamp8(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A small fixed grain so the stone does not look flat.
int Grain(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h >> 24) & 15) - 8;
}

TInk Stone(int x, int y, int shade = 0) {
    const int n = Grain(x, y) + shade;
    return TInk::Rgb(Clamp8(66 + n), Clamp8(62 + n), Clamp8(72 + n));
}

const TInk Bronze = TInk::Rgb(182, 140, 76);
const TInk BronzeDark = TInk::Rgb(98, 72, 38);
const TInk Recess = TInk::Rgb(22, 20, 28);

// Stone over the whole window of the canvas, with `inside` choosing the pixels that belong to the piece.
void FillStone(TFrameCanvas &c, const std::function<bool(int, int)> &inside) {
    for (int y = c.OriginY(); y < c.OriginY() + c.Height(); ++y)
        for (int x = c.OriginX(); x < c.OriginX() + c.Width(); ++x)
            if (inside(x, y))
                c.Set(x, y, Stone(x, y));
}

constexpr std::pair<int, int> Neighbours[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// A bronze band along the border of what is drawn: every drawn pixel next to an empty one or the window's
// edge, and a darker one inside it.
void RimEdges(TFrameCanvas &c) {
    TFrameCanvas copy = c;
    const int x0 = c.OriginX(), y0 = c.OriginY(), x1 = x0 + c.Width() - 1, y1 = y0 + c.Height() - 1;
    auto edge = [&](int x, int y) {
        if (!copy.Present(x, y))
            return false;
        for (const auto &[dx, dy] : Neighbours) {
            const int nx = x + dx, ny = y + dy;
            if (nx < x0 || nx > x1 || ny < y0 || ny > y1 || !copy.Present(nx, ny))
                return true;
        }
        return false;
    };
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (edge(x, y)) {
                c.Set(x, y, Bronze);
                for (const auto &[dx, dy] : Neighbours)
                    if (copy.Present(x + dx, y + dy) && !edge(x + dx, y + dy))
                        c.Set(x + dx, y + dy, BronzeDark);
            }
}

// A round hollow with a bronze ring, where a key or the portrait sits.
void Socket(TFrameCanvas &c, int cx, int cy, int r) {
    c.FillCircle(cx, cy, r, Recess);
    c.Circle(cx, cy, r, Bronze);
    c.Circle(cx, cy, r + 1, BronzeDark);
}

// The shaft of the mana bottle: a dark channel behind the gauge.
void Channel(TFrameCanvas &c, int left, int top, int right, int bottom) {
    c.FillRect(left, top, right, bottom, Recess);
    c.FrameRect(left - 1, top - 1, right + 1, bottom + 1, BronzeDark);
}

TFc3FrameData Finish(const std::string &file, int index, const TFrameCanvas &c, int canvasW = 1024,
                     int canvasH = 600) {
    return MakeFc3Frame(DemoFrameName(file, index), c, static_cast<uint32_t>(canvasW),
                        static_cast<uint32_t>(canvasH));
}

// A slab of stone w x h with its window at (0, 0) (placed by its top-left corner), rimmed.
TFrameCanvas Slab(int w, int h, const std::function<bool(int, int)> &inside = {}) {
    TFrameCanvas c(w, h, 0, 0);
    if (inside)
        FillStone(c, inside);
    else
        FillStone(c, [](int, int) { return true; });
    RimEdges(c);
    return c;
}

// The six spell-slot pictures: a rounded tile with a sign per slot.
void SlotIcon(TFrameCanvas &c, int cx, int cy, int size, int slot) {
    const int h = size / 2;
    const TInk tile = TInk::Rgb(54, 60, 92);
    for (int y = -h; y < h; ++y)
        for (int x = -h; x < h; ++x) {
            const int ex = std::abs(2 * x + 1) - (size - 8), ey = std::abs(2 * y + 1) - (size - 8);
            if (ex <= 0 || ey <= 0 || ex * ex + ey * ey <= 64)
                c.Set(cx + x, cy + y, tile);
        }
    const TInk sign = slot == 0   ? TInk::Rgb(40, 40, 40)
                      : slot == 1 ? TInk::Rgb(250, 120, 40)
                      : slot == 2 ? TInk::Rgb(120, 220, 255)
                      : slot == 3 ? TInk::Rgb(220, 60, 60)
                      : slot == 4 ? TInk::Rgb(190, 120, 250)
                                  : TInk::Rgb(250, 230, 110);
    const int r = size / 4;
    switch (slot) {
    case 0: // bomb
        c.FillCircle(cx, cy + 2, r + 1, sign);
        c.Line(cx + r, cy - r, cx + r + 3, cy - r - 3, TInk::Rgb(250, 200, 80));
        break;
    case 1: // fire
        for (int k = 0; k <= r + 2; ++k)
            c.Line(cx - k / 2, cy + r - k * 2 + r, cx + k / 2, cy + r - k * 2 + r, sign);
        c.FillCircle(cx, cy + r / 2, r, sign);
        break;
    case 2: // mana sucker
        c.FillCircle(cx, cy, r, sign);
        c.Circle(cx, cy, r + 3, sign);
        break;
    case 3: // magnet
        c.FillRect(cx - r, cy - r, cx - r + 3, cy + r, sign);
        c.FillRect(cx + r - 3, cy - r, cx + r, cy + r, sign);
        c.FillRect(cx - r, cy + r - 3, cx + r, cy + r, sign);
        break;
    case 4: // teleport
        c.Circle(cx, cy, r + 2, sign);
        c.Circle(cx, cy, r - 1, sign);
        c.FillCircle(cx, cy, 2, sign);
        break;
    default: // the hero's own skill
        for (int k = 0; k < 5; ++k) {
            const double a = 2 * Pi * k / 5 - Pi / 2;
            c.Line(cx, cy, cx + static_cast<int>((r + 3) * std::cos(a)),
                   cy + static_cast<int>((r + 3) * std::sin(a)), sign);
        }
        c.FillCircle(cx, cy, r / 2 + 1, sign);
        break;
    }
    c.Outline(TInk::Rgb(12, 12, 16, 200));
}

// A soft square glow over a slot.
void SlotGlow(TFrameCanvas &c, int left, int top, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / h * 2 - 1;
            const double d = std::max(std::abs(dx), std::abs(dy));
            c.Set(left + x, top + y, TInk::Rgb(255, 255, 255, Clamp8(static_cast<int>(90 + 165 * d * d))));
        }
}

TFc3FrameData Bubble(const std::string &file, int index, int size) {
    TFrameCanvas c(12, 12, 4, 4);
    c.Circle(10, 10, size + 1, TInk::Rgb(200, 230, 255, 220));
    c.Set(9, 9 - size / 2, TInk::Rgb(255, 255, 255));
    return Finish(file, index, c, 32, 32);
}

TFc3FrameData GaugeGlass(const std::string &file, int index) {
    TFrameCanvas c(14, 282, 0, 0);
    for (int y = 0; y < 282; ++y) {
        c.Set(1, y, TInk::Rgb(255, 255, 255, 200));
        c.Set(2, y, TInk::Rgb(255, 255, 255, 120));
        c.Set(12, y, TInk::Rgb(255, 255, 255, 60));
        for (int x = 3; x < 12; ++x)
            c.Set(x, y, TInk::Rgb(180, 210, 255, 24));
    }
    return Finish(file, index, c);
}

TFc3FrameData GaugeCap(const std::string &file, int index) {
    TFrameCanvas c(14, 8, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 14; ++x)
            c.Set(x, y,
                  TInk::Rgb(Clamp8(90 + 20 * (4 - std::abs(y - 4))), Clamp8(140 + 15 * (4 - std::abs(y - 4))),
                            255, Clamp8(255 - 30 * std::abs(y - 3))));
    return Finish(file, index, c);
}

TFc3FrameData GaugeTick(const std::string &file, int index) {
    TFrameCanvas c(6, 1, 0, 0);
    c.FillRect(0, 0, 5, 0, TInk::Rgb(230, 200, 140, 220));
    return Finish(file, index, c);
}

// The round foot of the bottle under the gauge.
TFc3FrameData BottleFoot(const std::string &file, int index, int w, int h) {
    TFrameCanvas c(w, h, 0, 0);
    const double cx = (w - 1) / 2.0, ry = h - 1.0, rx = w / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - cx) / rx, dy = y / ry;
            if (dx * dx + dy * dy <= 1.0)
                c.Set(x, y, Stone(x, y, 10));
        }
    RimEdges(c);
    c.FillRect(static_cast<int>(cx) - 8, 0, static_cast<int>(cx) + 8, h / 3, Recess);
    return Finish(file, index, c);
}

TFc3FrameData BottleNeck(const std::string &file, int index, int w, int h) {
    TFrameCanvas c = Slab(w, h);
    c.FillRect(w / 2 - 9, 2, w / 2 + 9, h - 1, Recess);
    return Finish(file, index, c);
}

// The boost icons flying to the panel and showing its levels, and the boosts lying on the map: sword,
// shield, boots, vision and mana.
TFc3FrameData BoostIcon(const std::string &file, int index, int kind) {
    TFrameCanvas c(40, 40, 236, 236);
    switch (kind) {
    case 0: // sword
        c.FillRect(255, 244, 257, 263, TInk::Rgb(220, 225, 235));
        c.FillRect(250, 263, 262, 264, TInk::Rgb(180, 140, 70));
        c.FillRect(255, 265, 257, 269, TInk::Rgb(120, 80, 40));
        break;
    case 1: // shield
        for (int y = 0; y < 16; ++y) {
            const int half = y < 9 ? 7 : 7 - (y - 8);
            c.FillRect(256 - half, 248 + y, 256 + half, 248 + y, TInk::Rgb(80, 110, 190));
        }
        c.FillRect(255, 249, 257, 260, TInk::Rgb(230, 200, 110));
        break;
    case 2: // boots
        c.FillRect(250, 248, 256, 262, TInk::Rgb(150, 90, 50));
        c.FillRect(250, 262, 264, 266, TInk::Rgb(150, 90, 50));
        break;
    case 4: // mana: a round flask of blue light
        c.FillRect(254, 243, 258, 248, TInk::Rgb(200, 190, 170));
        c.FillCircle(256, 257, 8, TInk::Rgb(60, 110, 230));
        c.FillCircle(254, 255, 3, TInk::Rgb(170, 210, 255));
        break;
    default: // vision
        c.FillCircle(256, 256, 8, TInk::Rgb(240, 240, 230));
        c.FillCircle(256, 256, 4, TInk::Rgb(60, 160, 90));
        c.FillCircle(256, 256, 1, TInk::Rgb(0, 0, 0));
        break;
    }
    c.Outline(TInk::Rgb(10, 10, 10, 220));
    return Finish(file, index, c, 512, 512);
}

TFc3FrameData SmallBadge(const std::string &file, int index) {
    TFrameCanvas c(20, 20, 246, 246);
    c.FillCircle(256, 256, 6, TInk::Rgb(170, 150, 110));
    c.Outline(TInk::Rgb(20, 20, 20, 200));
    return Finish(file, index, c, 512, 512);
}

// The frames both panel sets have, at their own numbers in each.
struct TGaugeFrames {
    int Foot, Glass, Cap, Tick, FirstBubble;
};
constexpr TGaugeFrames SingleGauge = {4, 5, 6, 11, 7}, SplitGauge = {3, 5, 7, 6, 8};

bool GaugeOrIconFrame(const std::string &f, int i, const TGaugeFrames &g, TFc3FrameData &out) {
    if (i == g.Foot)
        out = BottleFoot(f, i, 80, 40);
    else if (i == g.Glass)
        out = GaugeGlass(f, i);
    else if (i == g.Cap)
        out = GaugeCap(f, i);
    else if (i == g.Tick)
        out = GaugeTick(f, i);
    else if (i >= g.FirstBubble && i < g.FirstBubble + 4)
        out = Bubble(f, i, i - g.FirstBubble);
    else if (i == 25 || i == 26)
        out = BoostIcon(f, i, i - 25);
    else if (i == 27 || i == 28)
        out = BoostIcon(f, i, i - 27); // a sword or shield lying on the map
    else if (i == 29)
        out = BoostIcon(f, i, 4); // mana lying on the map
    else if (i == 30 || i == 31)
        out = BoostIcon(f, i, i - 28);
    else
        return false;
    return true;
}

// Centres of the single panel's spell slots: a gentle arc on the right of the bottom strip.
constexpr int SingleSlotX[6] = {436, 481, 527, 575, 624, 673};
constexpr int SingleSlotY[6] = {518, 520, 521, 519, 513, 507};
constexpr int SingleKeyX[6] = {124, 174, 225, 269, 317, 361};
constexpr int SingleKeyY[6] = {507, 512, 519, 521, 522, 520};
constexpr int SlotSize = 40;

TFc3FrameData SinglePanelFrame(const std::string &f, int i) {
    switch (i) {
    case 0: { // the bottom-left corner, under the first keys and the Skull Key
        TFrameCanvas c = Slab(198, 159, [](int x, int y) {
            const int dx = x - 150, dy = y - 48; // a rounded top-right corner
            return !(x > 150 && y < 48 && dx * dx + dy * dy > 48 * 48);
        });
        for (int k = 0; k < 2; ++k)
            Socket(c, SingleKeyX[k], SingleKeyY[k] - 441, 15);
        Socket(c, 54, 113, 28);
        return Finish(f, i, c);
    }
    case 1: { // the bottom strip with the other keys and the spell slots
        TFrameCanvas c = Slab(510, 115);
        for (int k = 2; k < 6; ++k)
            Socket(c, SingleKeyX[k] - 198, SingleKeyY[k] - 485, 15);
        for (int k = 0; k < 6; ++k)
            Socket(c, SingleSlotX[k] - 198, SingleSlotY[k] - 485, 22);
        return Finish(f, i, c);
    }
    case 2: { // the right strip: the lower bottle and the last attacker's corner
        TFrameCanvas c = Slab(92, 393);
        Channel(c, 37, 0, 56, 183);
        Socket(c, 44, 325, 30);
        return Finish(f, i, c);
    }
    case 3: { // the top-right corner: the portrait and the bottle's neck
        TFrameCanvas c = Slab(128, 207, [](int x, int y) {
            const int dx = x - 40, dy = y - 130; // a rounded lower-left corner
            return !(x < 40 && y > 130 && dx * dx + dy * dy > 40 * 40);
        });
        c.FillRect(62, 6, 105, 49, Recess);
        c.FrameRect(61, 5, 106, 50, Bronze);
        Channel(c, 73, 100, 92, 206);
        return Finish(f, i, c);
    }
    default:
        break;
    }
    if (TFc3FrameData common; GaugeOrIconFrame(f, i, SingleGauge, common))
        return common;
    if (i >= 12 && i <= 17) { // placed by their box on the screen
        const int k = i - 12;
        TFrameCanvas c(SlotSize, SlotSize, SingleSlotX[k] - SlotSize / 2, SingleSlotY[k] - SlotSize / 2);
        SlotIcon(c, SingleSlotX[k], SingleSlotY[k], SlotSize - 4, k);
        return Finish(f, i, c);
    }
    if (i >= 19 && i <= 24) {
        const int k = i - 19;
        const int left = SingleSlotX[k] - SlotSize / 2, top = SingleSlotY[k] - SlotSize / 2;
        TFrameCanvas c(SlotSize, SlotSize, left, top);
        SlotGlow(c, left, top, SlotSize, SlotSize);
        return Finish(f, i, c);
    }
    return SmallBadge(f, i);
}

// The split half's spell slots (top-left corner and scale) in the upper half; the lower half mirrors them.
constexpr float SplitSlotX[6] = {800, 808, 810, 814, 808, 792};
constexpr float SplitSlotY[6] = {30, 70, 109, 155, 200, 253};
constexpr float SplitSlotScale[6] = {1.0f, 0.9f, 0.9f, 0.9f, 1.0f, 0.9f};
constexpr int SplitKeyX[6] = {217, 206, 200, 197, 202, 216};
constexpr int SplitKeyY[6] = {42, 80, 123, 168, 215, 263};

TFc3FrameData SplitPanelFrame(const std::string &f, int i) {
    switch (i) {
    case 0: { // the inner edge: a band with a lip around the key column (mirrored for the spell slots)
        TFrameCanvas c(84, 384, 0, 0);
        auto inLip = [](int x, int y) {
            if (x < 34)
                return true;
            for (int k = 0; k < 6; ++k) {
                const int dx = x - (SplitKeyX[k] - 158), dy = y - SplitKeyY[k];
                if (dx * dx + dy * dy <= 22 * 22)
                    return true;
            }
            return false;
        };
        FillStone(c, inLip);
        RimEdges(c);
        for (int k = 0; k < 6; ++k)
            Socket(c, SplitKeyX[k] - 158, SplitKeyY[k], 14);
        return Finish(f, i, c);
    }
    case 1: { // the left panel: portrait, boost levels, Skull Key, last attacker
        TFrameCanvas c = Slab(158, 384);
        c.FillRect(60, 150, 113, 233, Recess);
        c.FrameRect(59, 149, 114, 234, Bronze);
        Socket(c, 99, 70, 26);
        Socket(c, 99, 313, 26);
        return Finish(f, i, c);
    }
    case 2: { // the right panel around the bottle
        TFrameCanvas c = Slab(158, 384);
        Channel(c, 66, 18, 87, 310);
        return Finish(f, i, c);
    }
    case 4:
        return BottleNeck(f, i, 84, 14);
    case 32: { // a corner of the bottom rim
        TFrameCanvas c(12, 7, 0, 0);
        c.Fill(Bronze);
        c.FrameRect(0, 0, 11, 6, BronzeDark);
        return Finish(f, i, c);
    }
    case 33: { // the bottom rim's long stretch
        TFrameCanvas c(268, 3, 0, 0);
        c.Fill(Bronze);
        c.FillRect(0, 2, 267, 2, BronzeDark);
        return Finish(f, i, c);
    }
    default:
        break;
    }
    if (TFc3FrameData common; GaugeOrIconFrame(f, i, SplitGauge, common))
        return common;
    if (i >= 12 && i <= 17) {
        TFrameCanvas c(SlotSize, SlotSize, 0, 0);
        SlotIcon(c, SlotSize / 2, SlotSize / 2, SlotSize - 4, i - 12);
        return Finish(f, i, c);
    }
    if (i >= 19 && i <= 24) {
        // Frame 24 - k lights the upper half's slot k when mirrored about x 867; the lower half mirrors
        // it about y 386 as well.
        const int k = 24 - i;
        const int size = static_cast<int>(SlotSize * SplitSlotScale[k]);
        const int left = 867 - static_cast<int>(SplitSlotX[k]) - size, top = static_cast<int>(SplitSlotY[k]);
        TFrameCanvas c(size, size, left, top);
        SlotGlow(c, left, top, size, size);
        return Finish(f, i, c);
    }
    return SmallBadge(f, i);
}

// A carried key as the panel and the results' game history show it: a small bow, shaft and bit in the upper
// half of the panel's key socket around the anchor, light so that their tint shows. The history draws it 220
// pixels up and left of its 44-pixel column's corner, so it keeps to the column and above the times written
// 24 pixels below the last row.
TFc3FrameData CarriedKeyIcon(const std::string &f, int i, int variant) {
    TFrameCanvas c(18, 9, 243, 243);
    const TInk ink = TInk::Rgb(240, 240, 240);
    c.Circle(248, 247, 3, ink);
    c.Circle(248, 247, 2, ink);
    c.FillRect(251, 246, 259, 247, ink);
    c.FillRect(255, 248, 256, 248 + variant % 3, ink);
    c.FillRect(258, 248, 259, 249 + variant % 2, ink);
    c.Outline(TInk::Rgb(30, 24, 16, 220));
    return Finish(f, i, c, 512, 512);
}

// Key icons lying on the map: a bow, a shaft and a bit, around the anchor, light so that their tint shows.
TFc3FrameData KeyIcon(const std::string &f, int i, int variant) {
    TFrameCanvas c(40, 24, 236, 244);
    const TInk ink = TInk::Rgb(240, 240, 240);
    c.Circle(248, 256, 6, ink);
    c.Circle(248, 256, 5, ink);
    c.FillRect(254, 255, 268, 257, ink);
    c.FillRect(264, 258, 265, 262 - variant % 3, ink);
    c.FillRect(267, 258, 268, 261 + variant % 2, ink);
    c.Outline(TInk::Rgb(30, 24, 16, 220));
    return Finish(f, i, c, 512, 512);
}

// The Skull Key: a skull bow and a bit, on the canvas's top-left so that its anchor lies far below.
void SkullKey(TFrameCanvas &c, int ox, int oy, int part) {
    const TInk inks[3] = {TInk::Rgb(230, 90, 80), TInk::Rgb(110, 210, 110), TInk::Rgb(110, 150, 240)};
    const TInk bone = TInk::Rgb(236, 228, 206);
    if (part < 0 || part == 0) {
        c.FillCircle(ox + 12, oy + 14, 11, part < 0 ? bone : inks[0]);
        c.FillCircle(ox + 8, oy + 12, 3, TInk::Rgb(20, 20, 20));
        c.FillCircle(ox + 16, oy + 12, 3, TInk::Rgb(20, 20, 20));
    }
    if (part < 0 || part == 1)
        c.FillRect(ox + 23, oy + 12, ox + 37, oy + 17, part < 0 ? bone : inks[1]);
    if (part < 0 || part == 2) {
        c.FillRect(ox + 38, oy + 12, ox + 46, oy + 17, part < 0 ? bone : inks[2]);
        c.FillRect(ox + 40, oy + 18, ox + 42, oy + 28, part < 0 ? bone : inks[2]);
        c.FillRect(ox + 44, oy + 18, ox + 46, oy + 25, part < 0 ? bone : inks[2]);
    }
    c.Outline(TInk::Rgb(20, 16, 10, 230));
}

// The bag a dead hero's items fall in: a tied sack around the anchor.
TFc3FrameData ItemBag(const std::string &f, int i) {
    TFrameCanvas c(32, 32, 240, 240);
    const TInk cloth = TInk::Rgb(150, 110, 70), dark = TInk::Rgb(100, 70, 40);
    c.FillCircle(256, 260, 10, cloth);
    c.FillRect(253, 246, 259, 251, cloth);
    c.FillRect(250, 250, 262, 251, dark);
    c.FillCircle(252, 257, 2, TInk::Rgb(190, 150, 100));
    c.Outline(TInk::Rgb(30, 20, 10, 230));
    return Finish(f, i, c, 512, 512);
}

TFc3FrameData MapKeysFrame(const std::string &f, int i) {
    if (i == 26)
        return ItemBag(f, i);
    if (i < 9)
        return CarriedKeyIcon(f, i, i);
    if (i < 18)
        return KeyIcon(f, i, i);
    if (i <= 20) { // a carried part shown on the indicator, 3 units up-left of the whole key
        TFrameCanvas c(52, 36, 7, 16);
        SkullKey(c, 7, 16, i - 18);
        return Finish(f, i, c, 512, 512);
    }
    if (i <= 23) { // a part as a carried item, drawn white and tinted by the item's colour; the results'
                   // game history draws it 238 left and 232 up of its column's corner, within the column
                   // and above the times under the last row
        TFrameCanvas c(22, 22, 245, 241);
        const TInk white = TInk::Rgb(245, 245, 245);
        if (i == 21)
            c.FillCircle(256, 252, 9, white);
        else if (i == 22)
            c.FillRect(247, 249, 265, 255, white);
        else {
            c.FillRect(247, 249, 261, 255, white);
            c.FillRect(254, 256, 256, 261, white);
            c.FillRect(259, 256, 261, 259, white);
        }
        c.Outline(TInk::Rgb(20, 16, 10, 230));
        return Finish(f, i, c, 512, 512);
    }
    TFrameCanvas c(52, 36, 10, 20);
    SkullKey(c, 10, 20, -1);
    return Finish(f, i, c, 512, 512);
}

// A hero's portrait: a face in the hero's colours, 40 x 40 near the canvas's top-left corner.
TFc3FrameData Portrait(const std::string &f, int i) {
    TFrameCanvas c(40, 40, 36, 8);
    const double h = 2 * Pi * i / 7;
    const TInk skin = TInk::Rgb(Clamp8(150 + static_cast<int>(80 * std::cos(h))),
                                Clamp8(150 + static_cast<int>(80 * std::cos(h - 2.094))),
                                Clamp8(150 + static_cast<int>(80 * std::cos(h + 2.094))));
    c.FillRect(36, 8, 75, 47, TInk::Rgb(30, 28, 36));
    c.FillCircle(56, 28, 15, skin);
    c.FillCircle(50, 25, 3, TInk::Rgb(250, 250, 250));
    c.FillCircle(62, 25, 3, TInk::Rgb(250, 250, 250));
    c.Set(50, 25, TInk::Rgb(0, 0, 0));
    c.Set(62, 25, TInk::Rgb(0, 0, 0));
    c.Line(50, 35, 62, 35, TInk::Rgb(60, 20, 20));
    c.FrameRect(36, 8, 75, 47, Bronze);
    return Finish(f, i, c, 512, 512);
}

} // namespace

bool DemoPanelFrame(const std::string &setFile, int index, TFc3FrameData &frame) {
    if (setFile == "Game_Menu_Single")
        frame = SinglePanelFrame(setFile, index);
    else if (setFile == "Game_Menu_Split")
        frame = SplitPanelFrame(setFile, index);
    else if (setFile == "MapKeys")
        frame = MapKeysFrame(setFile, index);
    else if (setFile == "Game_Menu_Xixty")
        frame = Portrait(setFile, index);
    else
        return false;
    return true;
}
