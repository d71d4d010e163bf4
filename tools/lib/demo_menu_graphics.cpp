#include "tools/lib/demo_menu_graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "tools/lib/demo_font.h"
#include "tools/lib/demo_graphics.h"
#include "tools/lib/frame_canvas.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

uint8_t Clamp8(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The menus' bronze and gold, the dark of the plates, and the warm ink of the captions.
const TInk BronzeDark = TInk::Rgb(92, 66, 34);
const TInk Bronze = TInk::Rgb(176, 134, 72);
const TInk BronzeLight = TInk::Rgb(236, 200, 132);
const TInk CaptionTop = TInk::Rgb(255, 232, 176);
const TInk CaptionBottom = TInk::Rgb(214, 150, 78);
const TInk Outline = TInk::Rgb(18, 10, 4);

// A small fixed grain so that plates and stone are not flat.
int Grain(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h >> 24) & 7) - 4;
}

TInk Mix(const TInk &a, const TInk &b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto m = [&](uint8_t p, uint8_t q) { return Clamp8(static_cast<int>(std::lround(p + (q - p) * t))); };
    return TInk::Rgb(m(a.R, b.R), m(a.G, b.G), m(a.B, b.B), m(a.A, b.A));
}

TInk Scaled(const TInk &ink, double f) {
    return TInk::Rgb(Clamp8(static_cast<int>(ink.R * f)), Clamp8(static_cast<int>(ink.G * f)),
                     Clamp8(static_cast<int>(ink.B * f)), ink.A);
}

// Lays `ink` with coverage `coverage` (0..255, scaled by the ink's alpha) over the canvas pixel.
void Blend(TFrameCanvas &c, int x, int y, const TInk &ink, int coverage) {
    const int a = coverage * ink.A / 255;
    if (a <= 0 || !c.Contains(x, y))
        return;
    const TInk d = c.At(x, y);
    const int below = d.A * (255 - a) / 255;
    const int out = a + below;
    auto mix = [&](uint8_t s, uint8_t t) { return Clamp8((s * a + t * below) / out); };
    c.Set(x, y, TInk::Rgb(mix(ink.R, d.R), mix(ink.G, d.G), mix(ink.B, d.B), Clamp8(out)));
}

// How far (x, y) lies inside the rounded rectangle left..left + w, top..top + h with corner radius r;
// negative outside.
double RoundedDepth(int x, int y, int left, int top, int w, int h, double r) {
    const double px = std::fabs(x + 0.5 - (left + w / 2.0)) - (w / 2.0 - r);
    const double py = std::fabs(y + 0.5 - (top + h / 2.0)) - (h / 2.0 - r);
    const double outside = std::hypot(std::max(px, 0.0), std::max(py, 0.0)) + std::min(std::max(px, py), 0.0);
    return r - outside;
}

// A plate with a bevelled bronze rim over the window's whole canvas (placed by its top-left corner).
void Plate(TFrameCanvas &c, double radius, const TInk &fillTop, const TInk &fillBottom) {
    const int left = c.OriginX(), top = c.OriginY(), w = c.Width(), h = c.Height();
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x) {
            const double depth = RoundedDepth(x, y, left, top, w, h, radius);
            if (depth <= 0)
                continue;
            TInk ink;
            if (depth < 1.0)
                ink = BronzeDark;
            else if (depth < 2.0)
                ink = (x - left) + (y - top) * 3 < w + h ? BronzeLight : Bronze;
            else if (depth < 3.0)
                ink = Bronze;
            else if (depth < 4.0)
                ink = BronzeDark;
            else {
                const TInk fill = Mix(fillTop, fillBottom, static_cast<double>(y - top) / std::max(1, h - 1));
                const int n = Grain(x, y);
                ink = TInk::Rgb(Clamp8(fill.R + n), Clamp8(fill.G + n), Clamp8(fill.B + n), fill.A);
            }
            Blend(c, x, y, ink, depth < 1.0 ? static_cast<int>(255 * depth) : 255);
        }
}

const TInk PlateTop = TInk::Rgb(46, 36, 44, 236);
const TInk PlateBottom = TInk::Rgb(20, 15, 22, 236);

// The rows of the coverage that hold ink.
void InkedRows(const TTextCoverage &t, int &first, int &last) {
    first = t.Height;
    last = -1;
    for (int y = 0; y < t.Height; ++y)
        for (int x = 0; x < t.Width; ++x)
            if (t.At(x, y) != 0) {
                first = std::min(first, y);
                last = std::max(last, y);
                break;
            }
}

// The largest size up to `size` at which the text is at most `maxWidth` pixels wide.
bool RenderFitting(const std::string &text, int size, int maxWidth, TTextCoverage &t) {
    for (; size >= 8; --size)
        if (RenderDemoText(text, size, t) && t.Width <= maxWidth)
            return true;
    return false;
}

// A caption centred on (cx, cy): a dark rim and a drop shadow, then letters shaded from top to bottom.
void Caption(TFrameCanvas &c, const std::string &text, int size, int cx, int cy, int maxWidth,
             const TInk &top = CaptionTop, const TInk &bottom = CaptionBottom) {
    TTextCoverage t;
    if (!RenderFitting(text, size, maxWidth, t))
        return;
    int first = 0, last = 0;
    InkedRows(t, first, last);
    if (last < first)
        return;
    const int x0 = cx - t.Width / 2, y0 = cy - (first + last + 1) / 2;
    for (int y = -2; y < t.Height + 2; ++y)
        for (int x = -2; x < t.Width + 2; ++x) {
            int rim = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    rim = std::max<int>(rim, t.At(x + dx, y + dy));
            Blend(c, x0 + x, y0 + y, Outline, std::max(rim * 210 / 255, t.At(x - 2, y - 2) * 140 / 255));
        }
    for (int y = 0; y < t.Height; ++y)
        for (int x = 0; x < t.Width; ++x)
            Blend(c, x0 + x, y0 + y,
                  Mix(top, bottom, static_cast<double>(y - first) / std::max(1, last - first)), t.At(x, y));
}

TFc3FrameData Finish(const std::string &file, int index, const TFrameCanvas &c) {
    return MakeFc3Frame(DemoFrameName(file, index), c, 800, 600);
}

TFc3FrameData Button(const std::string &file, int index, const std::string &text, int w, int h = 40,
                     int size = 21) {
    TFrameCanvas c(w, h, 0, 0);
    Plate(c, 6, PlateTop, PlateBottom);
    Caption(c, text, size, w / 2, h / 2, w - 16);
    return Finish(file, index, c);
}

TFc3FrameData Title(const std::string &file, int index, const std::string &text, int maxWidth, int h,
                    int size) {
    TFrameCanvas c(maxWidth, h, 0, 0);
    Caption(c, text, size, maxWidth / 2, h / 2, maxWidth - 8);
    int l = 0, t = 0, r = 0, b = 0;
    if (!c.Bounds(l, t, r, b))
        return Finish(file, index, c);
    // Trimmed to its letters, so that the picture's corner is where the title starts.
    TFrameCanvas trimmed(r - l + 1, b - t + 1, 0, 0);
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
            if (c.Present(x, y))
                trimmed.Set(x - l, y - t, c.At(x, y));
    return Finish(file, index, trimmed);
}

// Fills the polygon (full-canvas points) with the ink.
void FillPolygon(TFrameCanvas &c, const std::vector<std::pair<double, double>> &p, const TInk &ink) {
    for (int y = c.OriginY(); y < c.OriginY() + c.Height(); ++y)
        for (int x = c.OriginX(); x < c.OriginX() + c.Width(); ++x) {
            const double px = x + 0.5, py = y + 0.5;
            bool inside = false;
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
                if ((p[i].second > py) != (p[j].second > py) &&
                    px < (p[j].first - p[i].first) * (py - p[i].second) / (p[j].second - p[i].second) +
                             p[i].first)
                    inside = !inside;
            if (inside)
                c.Set(x, y, ink);
        }
}

// A round bronze-rimmed medallion filling the window.
void Medallion(TFrameCanvas &c) {
    const int d = std::min(c.Width(), c.Height());
    Plate(c, d / 2.0, TInk::Rgb(52, 40, 46, 240), TInk::Rgb(22, 16, 22, 240));
}

// An arrow button: a medallion with a gold triangle pointing by `angle` (0 right, 90 down).
TFc3FrameData Arrow(const std::string &file, int index, int size, double angle) {
    TFrameCanvas c(size, size, 0, 0);
    Medallion(c);
    const double cx = size / 2.0, cy = size / 2.0, r = size * 0.28, a = angle * Pi / 180;
    std::vector<std::pair<double, double>> tri;
    for (int k = 0; k < 3; ++k) {
        const double t = a + k * 2 * Pi / 3;
        tri.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    FillPolygon(c, tri, BronzeLight);
    return Finish(file, index, c);
}

// A bronze lozenge for the pictures no screen shows.
TFc3FrameData Lozenge(const std::string &file, int index, int size) {
    TFrameCanvas c(size, size, 0, 0);
    const double h = size / 2.0;
    FillPolygon(c, {{h, 0}, {size * 1.0, h}, {h, size * 1.0}, {0, h}}, Bronze);
    FillPolygon(c, {{h, 4}, {size - 4.0, h}, {h, size - 4.0}, {4, h}}, BronzeDark);
    return Finish(file, index, c);
}

// A medallion with a star of `points` rays (the options' decorations).
TFc3FrameData Emblem(const std::string &file, int index, int size, int points, const TInk &ink) {
    TFrameCanvas c(size, size, 0, 0);
    Medallion(c);
    std::vector<std::pair<double, double>> star;
    const double cx = size / 2.0, cy = size / 2.0;
    for (int k = 0; k < 2 * points; ++k) {
        const double r = (k % 2 == 0 ? 0.36 : 0.16) * size, t = -Pi / 2 + k * Pi / points;
        star.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    FillPolygon(c, star, ink);
    return Finish(file, index, c);
}

// A bronze bar with a gem in its middle (the hero panel's and the name plate's crest, the lobby's divider).
TFc3FrameData Crest(const std::string &file, int index, int w, int h, const TInk &gem) {
    TFrameCanvas c(w, h, 0, 0);
    const int mid = h / 2;
    for (int x = 0; x < w; ++x) {
        const double fade = std::min(1.0, std::min(x, w - 1 - x) / 24.0);
        for (int y = mid - 2; y <= mid + 2; ++y)
            Blend(c, x, y,
                  y == mid - 2   ? BronzeLight
                  : y == mid + 2 ? BronzeDark
                                 : Bronze,
                  static_cast<int>(255 * fade));
    }
    const double cx = w / 2.0, r = h / 2.0;
    FillPolygon(c, {{cx, 0}, {cx + r, r}, {cx, h * 1.0}, {cx - r, r}}, BronzeLight);
    FillPolygon(c, {{cx, 3}, {cx + r - 3, r}, {cx, h - 3.0}, {cx - r + 3, r}}, gem);
    return Finish(file, index, c);
}

TFc3FrameData SliderTrack(const std::string &file, int index) {
    TFrameCanvas c(128, 28, 0, 0);
    for (int x = 4; x < 124; x += 12)
        for (int y = 4; y < 9; ++y)
            c.Set(x, y, Bronze);
    TFrameCanvas groove(128, 10, 0, 11);
    Plate(groove, 5, TInk::Rgb(14, 10, 12, 255), TInk::Rgb(30, 24, 26, 255));
    for (int y = 11; y < 21; ++y)
        for (int x = 0; x < 128; ++x)
            if (groove.Present(x, y))
                c.Set(x, y, groove.At(x, y));
    // The corners hold the picture's full size: its top-left is where the track is placed.
    c.Set(0, 0, TInk::Rgb(0, 0, 0, 1));
    c.Set(127, 27, TInk::Rgb(0, 0, 0, 1));
    return Finish(file, index, c);
}

TFc3FrameData SliderKnob(const std::string &file, int index) {
    TFrameCanvas c(8, 28, 0, 0);
    Plate(c, 3, BronzeLight, Bronze);
    return Finish(file, index, c);
}

// The results scroll bar's thumb, 100 pixels wide so that its stretch factor is the thumb's width / 100.
TFc3FrameData ScrollThumb(const std::string &file, int index) {
    TFrameCanvas c(100, 14, 0, 0);
    Plate(c, 6, BronzeLight, Bronze);
    return Finish(file, index, c);
}

// A white figure for the computer-player and human-player slots (tinted by the text colour).
TFc3FrameData SlotIcon(const std::string &file, int index, bool computer) {
    TFrameCanvas c(20, 18, 0, 0);
    const TInk white = TInk::Rgb(250, 250, 250);
    if (computer) {
        c.FrameRect(1, 0, 18, 11, white);
        c.FrameRect(2, 1, 17, 10, white);
        c.FillRect(8, 12, 11, 14, white);
        c.FillRect(4, 15, 15, 17, white);
    } else {
        c.FillCircle(10, 4, 4, white);
        FillPolygon(c, {{2, 17.5}, {4, 10}, {16, 10}, {18, 17.5}}, white);
    }
    return Finish(file, index, c);
}

// The panel texture: warm light grain on a page of its own, sampled by the panels' fading bands.
TFc3FrameData PanelTexture(const std::string &file, int index) {
    TFrameCanvas c(256, 256, 0, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int n = Grain(x, y) * 3;
            c.Set(x, y, TInk::Rgb(Clamp8(236 + n), Clamp8(226 + n), Clamp8(212 + n)));
        }
    return Finish(file, index, c);
}

// The portrait slot: a page of its own, 256 x 512, into which the chosen hero's portrait is copied.
TFc3FrameData PortraitSlot(const std::string &file, int index) {
    TFrameCanvas c(256, 512, 0, 0);
    c.FillRect(0, 0, 255, 511, TInk::Rgb(20, 16, 22));
    return Finish(file, index, c);
}

TFc3FrameData MenuSetFrame(const std::string &f, int i) {
    static const char *const rows[] = {"SINGLE PLAYER", "MULTIPLAYER", "OPTIONS",   "CREDITS",
                                       "QUIT",          "HOST GAME",   "JOIN GAME", "SAVED HEROES"};
    const TInk red = TInk::Rgb(200, 40, 36), green = TInk::Rgb(60, 170, 90), blue = TInk::Rgb(70, 110, 210);
    // The rows are 36 high: row 1 is also the heading plate the multiplayer screens draw from y 6, which
    // must end above the title that begins at y 42.
    if (i <= 7)
        return Button(f, i, rows[i], 300, 36);
    switch (i) {
    case 9:
        return Button(f, i, "CHAT", 90, 22, 13);
    case 10:
        return Crest(f, i, 150, 26, red);
    case 12:
        return PortraitSlot(f, i);
    case 14:
        return Title(f, i, "UMBRATHORN", 500, 100, 64);
    case 15:
        return Title(f, i, "DUSKVORTH", 200, 50, 30);
    case 16:
        return PanelTexture(f, i);
    case 17:
    case 44:
        return Button(f, i, "BACK", 160);
    case 18:
        // Beside BACK, 130 pixels apart on the save-play-list screen: the two must not touch.
        return Button(f, i, "OK", 96);
    case 19:
        return Emblem(f, i, 56, 8, BronzeLight);
    case 20:
        return Emblem(f, i, 48, 4, BronzeLight);
    case 21:
        return Emblem(f, i, 40, 5, blue);
    case 22:
        return Button(f, i, "NEW HERO", 300);
    case 24:
        return Arrow(f, i, 28, 180);
    case 25:
        return Arrow(f, i, 28, 0);
    case 26:
        return Crest(f, i, 240, 14, green);
    case 28:
    case 41:
        return Arrow(f, i, i == 28 ? 24 : 30, 90);
    case 29:
    case 42:
        return Arrow(f, i, i == 29 ? 24 : 30, -90);
    case 30:
    case 31:
        return SlotIcon(f, i, i == 30);
    case 33:
        return SliderTrack(f, i);
    case 34:
        return SliderKnob(f, i);
    case 35:
        return Button(f, i, "QUIT GAME", 300);
    case 36:
        return Button(f, i, "CONTINUE", 300);
    case 37:
        return Button(f, i, "NO", 110);
    case 38:
        return Button(f, i, "YES", 110);
    case 39:
        return Title(f, i, "CREATE A HERO", 400, 60, 34);
    case 43:
        return Button(f, i, "PLAY", 160);
    case 45:
        return Emblem(f, i, 30, 6, red);
    case 46:
        return ScrollThumb(f, i);
    default:
        return Lozenge(f, i, 24);
    }
}

// The game-history icons: a medallion with a sign, drawn at 36 pixels and shrunk into the 44-pixel column
// of the results table, between the times written above its first row and below its last (their letters
// lie 8 to 19 pixels below a line's top, the first row 12 pixels below the upper times and the lower times
// 24 below the last row).
constexpr int IconSize = 36, ShownSize = 22, ShownLeft = 11, ShownTop = 9;

TFrameCanvas IconCanvas() {
    TFrameCanvas c(IconSize, IconSize, 0, 0);
    Medallion(c);
    return c;
}

// The drawn canvas (at origin 0, 0) shrunk to size x size with its window at (left, top): each pixel the
// mean of a 4 x 4 grid of samples, weighted by their alpha.
TFrameCanvas Shrunk(const TFrameCanvas &big, int size, int left, int top) {
    TFrameCanvas c(size, size, left, top);
    const double step = static_cast<double>(big.Width()) / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const TInk ink = big.At(static_cast<int>((x + (sx + 0.5) / 4) * step),
                                            static_cast<int>((y + (sy + 0.5) / 4) * step));
                    r += ink.R * ink.A;
                    g += ink.G * ink.A;
                    b += ink.B * ink.A;
                    a += ink.A;
                }
            if (a < 1)
                continue;
            c.Set(left + x, top + y,
                  TInk::Rgb(Clamp8(static_cast<int>(r / a + 0.5)), Clamp8(static_cast<int>(g / a + 0.5)),
                            Clamp8(static_cast<int>(b / a + 0.5)), Clamp8(static_cast<int>(a / 16 + 0.5))));
        }
    return c;
}

void Skull(TFrameCanvas &c, int cx, int cy, const TInk &bone) {
    c.FillCircle(cx, cy - 2, 9, bone);
    c.FillRect(cx - 5, cy + 4, cx + 5, cy + 9, bone);
    c.FillCircle(cx - 4, cy - 2, 2, TInk::Rgb(20, 14, 10));
    c.FillCircle(cx + 4, cy - 2, 2, TInk::Rgb(20, 14, 10));
    for (int x = cx - 3; x <= cx + 3; x += 2)
        c.Line(x, cy + 6, x, cy + 9, TInk::Rgb(20, 14, 10));
}

TFc3FrameData HistoryIcon(const std::string &f, int i) {
    const int cx = IconSize / 2, cy = IconSize / 2;
    const TInk bone = TInk::Rgb(236, 228, 206), white = TInk::Rgb(245, 245, 245);
    if (i >= 10) {
        // The killer's number, laid on the lower right of the killed-by icon.
        TFrameCanvas c(12, 12, ShownLeft + 12, ShownTop + ShownSize - 12);
        Plate(c, 6, TInk::Rgb(150, 24, 20, 255), TInk::Rgb(96, 14, 12, 255));
        Caption(c, std::to_string(i - 9), 9, c.OriginX() + 6, c.OriginY() + 6, 10, white, white);
        return Finish(f, i, c);
    }
    TFrameCanvas c = IconCanvas();
    switch (i) {
    case 0:
        Skull(c, cx, cy, bone);
        break;
    case 1: // killed by a player: a blade
        for (int k = -1; k <= 1; ++k)
            c.Line(cx - 9 + k, cy + 9, cx + 8 + k, cy - 8, TInk::Rgb(220, 220, 230));
        c.Line(cx - 10, cy + 2, cx - 2, cy + 10, BronzeLight);
        c.FillCircle(cx - 11, cy + 11, 2, BronzeLight);
        break;
    case 2: // another death: a flame
        FillPolygon(c,
                    {{cx - 8.0, cy + 10.0},
                     {cx - 9.0, cy + 0.0},
                     {cx - 3.0, cy - 6.0},
                     {cx + 0.0, cy - 13.0},
                     {cx + 4.0, cy - 4.0},
                     {cx + 8.0, cy - 8.0},
                     {cx + 9.0, cy + 2.0},
                     {cx + 8.0, cy + 10.0}},
                    TInk::Rgb(236, 110, 30));
        FillPolygon(c,
                    {{cx - 4.0, cy + 10.0},
                     {cx - 4.0, cy + 3.0},
                     {cx + 0.0, cy - 4.0},
                     {cx + 4.0, cy + 3.0},
                     {cx + 4.0, cy + 10.0}},
                    TInk::Rgb(255, 214, 90));
        break;
    case 3: // the level won: the gate
        c.FillRect(cx - 9, cy - 2, cx + 9, cy + 11, TInk::Rgb(240, 200, 90));
        c.FillCircle(cx, cy - 2, 9, TInk::Rgb(240, 200, 90));
        c.FillRect(cx - 5, cy + 0, cx + 5, cy + 11, TInk::Rgb(40, 20, 10));
        c.FillCircle(cx, cy, 5, TInk::Rgb(40, 20, 10));
        break;
    case 4: // all three parts of the skull key
        Skull(c, cx - 6, cy, bone);
        c.FillRect(cx + 2, cy - 1, cx + 12, cy + 2, bone);
        c.FillRect(cx + 9, cy + 3, cx + 11, cy + 8, bone);
        break;
    case 8: // an item put into a container: a chest, white so that the key's colour shows
        c.FillRect(cx - 10, cy - 3, cx + 10, cy + 9, white);
        c.FillRect(cx - 10, cy - 9, cx + 10, cy - 4, TInk::Rgb(200, 200, 200));
        c.FillRect(cx - 2, cy - 2, cx + 2, cy + 3, TInk::Rgb(60, 60, 60));
        break;
    case 9: // a key used: a lock
        c.Circle(cx, cy - 5, 6, white);
        c.Circle(cx, cy - 5, 5, white);
        c.FillRect(cx - 9, cy - 1, cx + 9, cy + 11, BronzeLight);
        c.FillCircle(cx, cy + 4, 2, TInk::Rgb(30, 20, 10));
        c.FillRect(cx - 1, cy + 4, cx + 1, cy + 8, TInk::Rgb(30, 20, 10));
        break;
    default:
        break;
    }
    return Finish(f, i, Shrunk(c, ShownSize, ShownLeft, ShownTop));
}

// The hero portraits: a head and shoulders in each hero's colours and marks, on a framed dark ground.
struct TPortraitLook {
    TInk Ground, Skin, Cloth;
};

void ShadedEllipse(TFrameCanvas &c, double cx, double cy, double rx, double ry, const TInk &ink) {
    for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry) + 1; ++y)
        for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx) + 1; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry, d = dx * dx + dy * dy;
            if (d > 1.0)
                continue;
            // Lit from the upper left.
            const double light = 1.05 - 0.35 * (dx * 0.7 + dy * 0.7 + 1.0) / 2.0 - 0.15 * d;
            c.Set(x, y, Scaled(ink, light));
        }
}

TFc3FrameData Portrait(const std::string &f, int i) {
    const int l = DemoPortraitLeft, t = DemoPortraitTop, s = DemoPortraitSize;
    const int cx = l + s / 2, headY = t + 88;
    static const TPortraitLook looks[7] = {
        {TInk::Rgb(60, 34, 20), TInk::Rgb(196, 146, 104), TInk::Rgb(110, 70, 36)},   // Beast Master
        {TInk::Rgb(24, 28, 70), TInk::Rgb(226, 200, 176), TInk::Rgb(50, 56, 150)},   // Magician
        {TInk::Rgb(36, 36, 40), TInk::Rgb(226, 220, 200), TInk::Rgb(70, 70, 80)},    // Skeleton Warrior
        {TInk::Rgb(48, 26, 60), TInk::Rgb(214, 196, 206), TInk::Rgb(110, 60, 130)},  // Fog Woman
        {TInk::Rgb(40, 40, 36), TInk::Rgb(140, 138, 128), TInk::Rgb(96, 94, 88)},    // Stone Golem
        {TInk::Rgb(20, 30, 50), TInk::Rgb(210, 170, 140), TInk::Rgb(150, 156, 170)}, // Knight
        {TInk::Rgb(30, 44, 20), TInk::Rgb(110, 150, 70), TInk::Rgb(90, 60, 40)},     // Orc The Sleuth
    };
    const TPortraitLook &look = looks[i % 7];
    TFrameCanvas c(s, s, l, t);
    for (int y = t; y < t + s; ++y)
        for (int x = l; x < l + s; ++x) {
            const double d = std::hypot(x - cx, y - (t + s * 0.45)) / (s * 0.75);
            c.Set(x, y, Scaled(look.Ground, 1.5 - d));
        }
    if (i == 3) // the Fog Woman's long hair falls behind her shoulders
        ShadedEllipse(c, cx, headY + 30, 46, 70, TInk::Rgb(40, 26, 46));
    ShadedEllipse(c, cx, t + s + 20, 88, 70, look.Cloth);                         // shoulders
    c.FillRect(cx - 12, headY + 30, cx + 12, headY + 52, Scaled(look.Skin, 0.8)); // neck
    const TInk eye = i == 4   ? TInk::Rgb(255, 150, 40)
                     : i == 6 ? TInk::Rgb(240, 220, 60)
                              : TInk::Rgb(24, 18, 16);
    switch (i) {
    case 0: // horns
        FillPolygon(c, {{cx - 30.0, headY - 20.0}, {cx - 62.0, headY - 62.0}, {cx - 40.0, headY - 14.0}},
                    TInk::Rgb(226, 214, 180));
        FillPolygon(c, {{cx + 30.0, headY - 20.0}, {cx + 62.0, headY - 62.0}, {cx + 40.0, headY - 14.0}},
                    TInk::Rgb(226, 214, 180));
        break;
    case 4: // a block of stone
        break;
    default:
        break;
    }
    if (i == 4) {
        for (int y = headY - 40; y <= headY + 40; ++y)
            for (int x = cx - 38; x <= cx + 38; ++x)
                c.Set(x, y, Scaled(look.Skin, 1.1 - (x - cx + y - headY) / 200.0 + Grain(x, y) / 40.0));
        c.Line(cx - 20, headY - 40, cx - 8, headY - 10, TInk::Rgb(60, 58, 54));
        c.Line(cx + 30, headY + 10, cx + 14, headY + 36, TInk::Rgb(60, 58, 54));
    } else {
        ShadedEllipse(c, cx, headY, i == 6 ? 44 : 36, 42, look.Skin);
    }
    // eyes
    for (int side : {-1, 1}) {
        const int ex = cx + side * 14, ey = headY - 4;
        if (i == 2) {
            c.FillCircle(ex, ey, 7, TInk::Rgb(16, 12, 10));
        } else {
            c.FillCircle(ex, ey, 4, i == 4 || i == 6 ? eye : TInk::Rgb(246, 240, 230));
            c.FillCircle(ex, ey, 2, eye);
        }
    }
    switch (i) {
    case 0: // a fur collar
        ShadedEllipse(c, cx, headY + 56, 60, 16, TInk::Rgb(120, 86, 50));
        break;
    case 1: // a pointed hat with a star, and a beard
        FillPolygon(c, {{cx - 50.0, headY - 26.0}, {cx + 50.0, headY - 26.0}, {cx + 6.0, t + 2.0}},
                    TInk::Rgb(44, 52, 150));
        c.FillRect(cx - 52, headY - 30, cx + 52, headY - 24, TInk::Rgb(30, 36, 110));
        c.FillCircle(cx + 2, headY - 50, 4, TInk::Rgb(250, 230, 110));
        FillPolygon(c, {{cx - 24.0, headY + 14.0}, {cx + 24.0, headY + 14.0}, {cx + 0.0, headY + 66.0}},
                    TInk::Rgb(236, 236, 236));
        break;
    case 2: // the skull's nose and teeth
        FillPolygon(c, {{cx - 4.0, headY + 14.0}, {cx + 4.0, headY + 14.0}, {cx + 0.0, headY + 4.0}},
                    TInk::Rgb(16, 12, 10));
        c.FillRect(cx - 16, headY + 24, cx + 16, headY + 27, TInk::Rgb(16, 12, 10));
        for (int x = cx - 12; x <= cx + 12; x += 6)
            c.Line(x, headY + 20, x, headY + 31, TInk::Rgb(16, 12, 10));
        break;
    case 3: // hair over the brow and mist around the shoulders
        ShadedEllipse(c, cx, headY - 30, 40, 18, TInk::Rgb(40, 26, 46));
        for (int k = 0; k < 5; ++k)
            for (int x = l; x < l + s; ++x) {
                const int y = t + s - 40 + k * 8 + static_cast<int>(6 * std::sin((x + k * 37) / 14.0));
                for (int dy = 0; dy < 4; ++dy)
                    Blend(c, x, y + dy, TInk::Rgb(220, 200, 240), 70);
            }
        break;
    case 5: // a helmet with a visor and a plume
        ShadedEllipse(c, cx, headY - 6, 40, 44, TInk::Rgb(170, 176, 190));
        c.FillRect(cx - 30, headY - 8, cx + 30, headY - 2, TInk::Rgb(20, 20, 26));
        c.FillRect(cx - 2, headY + 4, cx + 2, headY + 32, TInk::Rgb(110, 114, 126));
        FillPolygon(
            c,
            {{cx - 6.0, headY - 48.0}, {cx + 6.0, headY - 48.0}, {cx + 30.0, t + 4.0}, {cx + 10.0, t + 2.0}},
            TInk::Rgb(190, 30, 30));
        break;
    case 6: // tusks
        FillPolygon(c, {{cx - 18.0, headY + 22.0}, {cx - 10.0, headY + 22.0}, {cx - 15.0, headY + 8.0}},
                    TInk::Rgb(240, 236, 214));
        FillPolygon(c, {{cx + 18.0, headY + 22.0}, {cx + 10.0, headY + 22.0}, {cx + 15.0, headY + 8.0}},
                    TInk::Rgb(240, 236, 214));
        break;
    default:
        break;
    }
    if (i != 2 && i != 5) // a mouth
        c.Line(cx - 10, headY + 24, cx + 10, headY + 24, TInk::Rgb(90, 40, 34));
    // The frame.
    for (int k = 0; k < 4; ++k)
        c.FrameRect(l + k, t + k, l + s - 1 - k, t + s - 1 - k,
                    k == 0 || k == 3 ? BronzeDark
                    : k == 1         ? BronzeLight
                                     : Bronze);
    return MakeFc3Frame(DemoFrameName(f, i), c, 512, 512);
}

} // namespace

bool DemoMenuFrame(const std::string &setFile, int index, TFc3FrameData &frame) {
    if (setFile == "Menu")
        frame = MenuSetFrame(setFile, index);
    else if (setFile == "Menu_GH")
        frame = HistoryIcon(setFile, index);
    else if (setFile == "Menu_Heroes")
        frame = Portrait(setFile, index);
    else
        return false;
    return true;
}

bool IsOwnPageMenuFrame(const std::string &frameName) {
    return frameName == DemoFrameName("Menu", 12) || frameName == DemoFrameName("Menu", 16);
}

TFc3FrameData DemoMenuPointer(const std::string &frameName) {
    TFrameCanvas c(16, 24, 255, 255);
    const std::vector<std::pair<double, double>> arrow = {
        {256, 256}, {256, 274}, {260.5, 269.5}, {264, 277}, {267, 275.5}, {263.5, 268.5}, {269.5, 268.5}};
    FillPolygon(c, arrow, TInk::Rgb(250, 226, 170));
    c.Outline(TInk::Rgb(16, 10, 4));
    return MakeFc3Frame(frameName, c);
}
