#include "tools/lib/demo_water.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/lib/demo_effect_pictures.h"
#include "tools/lib/demo_graphics.h"
#include "tools/lib/demo_menu_scene.h"
#include "tools/lib/frame_canvas.h"

namespace {

constexpr int RiverFrameIndex = 14, RippleFrameIndex = 16;
// The forest jets' dust, scrolled through its picture like the river.
constexpr int DustFrameIndex = 67;
constexpr int WaterTile = 64;
constexpr float Tau = 6.2831853f;

constexpr int32_t PondStep = 16;

// The ground height of floor 0 at a map point, blended between the four corners of its cell (near enough
// to the game's own triangles for placing water on the ground).
int32_t GroundAt(const MapDef &m, int32_t x, int32_t y) {
    if (!m.Heights || m.Heights->empty())
        return 0;
    const std::vector<uint16_t> &h = m.Heights->front();
    const int32_t w = static_cast<int32_t>(m.Width), rows = static_cast<int32_t>(m.Height);
    const int32_t cx = std::clamp(x / 64, 0, w - 1), cy = std::clamp(y / 64, 0, rows - 1);
    const float fx = std::clamp((x - cx * 64) / 64.0f, 0.0f, 1.0f),
                fy = std::clamp((y - cy * 64) / 64.0f, 0.0f, 1.0f);
    auto at = [&](int32_t vx, int32_t vy) {
        return static_cast<float>(
            h[static_cast<size_t>(vy) * static_cast<size_t>(w + 1) + static_cast<size_t>(vx)]);
    };
    const float top = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * fx;
    const float bottom = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * fx;
    return static_cast<int32_t>(std::lround(top + (bottom - top) * fy));
}

// The lights of floor 0 whose reach meets the box.
std::vector<uint16_t> LightsReaching(const MapDef &m, int32_t left, int32_t top, int32_t right,
                                     int32_t bottom) {
    std::vector<uint16_t> out;
    if (m.Floors.empty())
        return out;
    const std::vector<MapLightDef> &lights = m.Floors.front().Lights;
    for (size_t i = 0; i < lights.size(); ++i) {
        const TLightRec &l = lights[i].Light;
        if (l.BaseX + l.Radius >= left && l.BaseX - l.Radius <= right && l.BaseY + l.Radius >= top &&
            l.BaseY - l.Radius <= bottom)
            out.push_back(static_cast<uint16_t>(i));
    }
    return out;
}

uint8_t Level(float v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}

// Streaks along the texture's y axis (along the river), wavering; every period divides the tile, so the
// picture repeats without a seam both ways.
TFc3FrameData RiverTile() {
    TFrameCanvas c(WaterTile, WaterTile, 256, 256);
    for (int y = 0; y < WaterTile; ++y)
        for (int x = 0; x < WaterTile; ++x) {
            const float fx = static_cast<float>(x) / WaterTile, fy = static_cast<float>(y) / WaterTile;
            const float waver = 0.6f * std::sin(Tau * fy) + 0.25f * std::sin(Tau * 3.0f * fy + 1.0f);
            const float streak = std::sin(Tau * 3.0f * fx + waver) * 0.5f + 0.5f;
            const float glint = std::pow(std::max(0.0f, std::sin(Tau * (2.0f * fy + fx))), 12.0f);
            const float v = 120.0f + 80.0f * streak + 55.0f * glint;
            c.Set(256 + x, 256 + y, TInk::Rgb(Level(v * 0.8f), Level(v * 0.92f), Level(v + 40.0f)));
        }
    return MakeFc3Frame(DemoFrameName("Effects", RiverFrameIndex), c);
}

// A ring with a bright crest and a dark trough inside it on clear ground (the trough shows even on deep
// water, whose colour the crest only repeats); every pixel is kept (alpha at least 1), so the frame fills
// its page and the page's coordinates 0..1 span the ring's square.
TFc3FrameData RippleRing() {
    TFrameCanvas c(WaterTile, WaterTile, 256, 256);
    auto band = [](float r, float at, float width) { return std::exp(-std::pow((r - at) / width, 2.0f)); };
    for (int y = 0; y < WaterTile; ++y)
        for (int x = 0; x < WaterTile; ++x) {
            const float r =
                std::hypot(x + 0.5f - WaterTile / 2.0f, y + 0.5f - WaterTile / 2.0f) / (WaterTile / 2.0f);
            const float crest = band(r, 0.58f, 0.07f) + 0.4f * band(r, 0.3f, 0.05f);
            const float trough = band(r, 0.47f, 0.06f);
            const float light =
                255.0f * crest / (crest + trough + 1e-6f) + 50.0f * trough / (crest + trough + 1e-6f);
            const float alpha = std::max(1.0f, 220.0f * std::min(1.0f, crest + trough));
            c.Set(256 + x, 256 + y,
                  TInk::Rgb(Level(light), Level(light), Level(light + 10.0f), Level(alpha)));
        }
    return MakeFc3Frame(DemoFrameName("Effects", RippleFrameIndex), c);
}

} // namespace

bool IsDemoWaterFrame(const std::string &setFile, int index) {
    return setFile == "Effects" && (index == RiverFrameIndex || index == RippleFrameIndex);
}

TFc3FrameData DemoWaterFrame(int index) {
    return index == RiverFrameIndex ? RiverTile() : RippleRing();
}

bool IsWholeTextureFrame(const std::string &frameName) {
    return frameName == DemoFrameName("Effects", RiverFrameIndex) ||
           frameName == DemoFrameName("Effects", RippleFrameIndex) ||
           frameName == DemoFrameName("Effects", DustFrameIndex) || IsMenuSceneWholeTextureFrame(frameName) ||
           IsTunnelPicture(frameName);
}

void AddDemoPond(MapBuilder &b, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    MapDef &m = b.Def();
    const int32_t lift = GroundAt(m, (left + right) / 2, (top + bottom) / 2);
    const int32_t cols = (right - left) / PondStep, rows = (bottom - top) / PondStep;
    const float halfW = (right - left) / 2.0f, halfH = (bottom - top) / 2.0f;
    const float midX = left + halfW, midY = top + halfH;
    auto point = [&](int32_t i, int32_t j) {
        const int32_t x = left + i * PondStep, y = top + j * PondStep;
        const float r = std::hypot((x - midX) / halfW, (y - midY) / halfH);
        const int depth = std::clamp(static_cast<int>(std::lround(340.0f * (1.0f - r))), 0, 255);
        return TWaterPoint{x, y - lift, static_cast<uint8_t>(depth)};
    };

    MapWaterDef area;
    area.Head.Floor = 0;
    area.Head.ColourR = 90;
    area.Head.ColourG = 150;
    area.Head.ColourB = 230;
    area.Head.MinX = area.Head.MinY = INT32_MAX;
    area.Head.MaxX = area.Head.MaxY = INT32_MIN;
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < cols; ++i) {
            const TWaterPoint a = point(i, j), c = point(i + 1, j), d = point(i, j + 1),
                              e = point(i + 1, j + 1);
            if (a.Depth == 0 && c.Depth == 0 && d.Depth == 0 && e.Depth == 0)
                continue; // dry land around the oval
            // Each triangle has a horizontal edge, along which the depth is read.
            area.Triangles.push_back(MapWaterTriangle{{a, c, d}});
            area.Triangles.push_back(MapWaterTriangle{{d, e, c}});
            for (const TWaterPoint &p : {a, c, d, e}) {
                area.Head.MinX = std::min(area.Head.MinX, p.X);
                area.Head.MinY = std::min(area.Head.MinY, p.Y);
                area.Head.MaxX = std::max(area.Head.MaxX, p.X);
                area.Head.MaxY = std::max(area.Head.MaxY, p.Y);
            }
        }
    if (area.Triangles.empty())
        return;
    // Cool lights hang over the water in a row; the room's lights reach it too.
    for (int32_t x = left + 64; x < right; x += 128)
        b.AddLight(0, x, static_cast<int32_t>(midY) - lift, 80, 200, 200, 230, 255);
    area.LightIndexes = LightsReaching(m, area.Head.MinX, area.Head.MinY, area.Head.MaxX, area.Head.MaxY);
    if (!m.WaterAreas)
        m.WaterAreas.emplace();
    m.WaterAreas->push_back(area);
}

void AddDemoRiver(MapBuilder &b, int32_t top, int32_t bottom) {
    MapDef &m = b.Def();
    TRiver river;
    river.PointsPerRow = 3;
    const int32_t columns = static_cast<int32_t>(m.Width);
    for (int32_t vx = 0; vx <= columns; ++vx) {
        const int32_t x = vx * 64;
        const int32_t across[3] = {top, (top + bottom) / 2, bottom};
        for (int k = 0; k < 3; ++k) {
            TRiverVertex p;
            p.X = x;
            p.Y = across[k] - GroundAt(m, x, across[k]);
            // Clear in the middle, fading into the banks.
            p.Red = 170;
            p.Green = 210;
            p.Blue = 255;
            p.Alpha = k == 1 ? 255 : 110;
            p.U = k / 2.0f;
            p.V = vx / 2.0f;
            river.Points.push_back(p);
        }
    }
    river.NumRows = columns + 1;
    river.Forward = 1;
    river.Speed = 40.0f; // 1/10000 of the texture a step: once along the picture in 250 steps
    if (!m.Rivers)
        m.Rivers.emplace();
    m.Rivers->push_back(river);
}
