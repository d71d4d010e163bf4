/*
 * Sets up floors, lights, view and meshed frames directly in the renderer's shared tables, without
 * loading a map file. FlatFloorGrids takes its sizes from the current map, so a map must be set up
 * first. GridMesh works from the box and texture coordinates already in the frame, so it comes
 * after AtlasFrame or an equal filling of those fields.
 */
#include "tests/support/light_fixture.h"

#include "core/player_view.h"
#include "data/map_data.h"
#include "render/lights.h"
#include "world/floors.h"
#include "world/world_tables.h"

void FlatFloorGrids(uint16_t height, uint8_t shade, uint8_t alpha, uint8_t light) {
    // Grid values sit on cell corners, one more than the cells each way: a 4 x 3 map has 5 x 4 =
    // 20 vertices.
    const size_t vertices = static_cast<size_t>(MapWidth + 1) * (MapHeight + 1);
    for (uint32_t f = 0; f < MapLayerCount; ++f) {
        FloorHeights[f].assign(vertices, height);
        FloorShades[f].assign(vertices, shade);
        FloorAlphas[f].assign(vertices, alpha);
        FloorBlocked[f].assign(vertices, 0);
        TLightGridVertex v;
        v.Red = v.Green = v.Blue = light;
        LightGrid[f].assign(vertices, v);
    }
    MapHasHeights = 1;
}

TLightRec RestingLight(int32_t x, int32_t y, int32_t z, int32_t radius, uint8_t red, uint8_t green,
                       uint8_t blue, uint8_t intensity) {
    TLightRec l;
    // Current, start and target values are all equal, so moving between them leaves the light in
    // place; the intensity below is held the same way.
    l.BaseX = l.X = l.FromX = l.ToX = x;
    l.BaseY = l.Y = l.FromY = l.ToY = y;
    l.BaseZ = l.Z = l.FromZ = l.ToZ = z;
    l.Radius = radius;
    l.Red = red;
    l.Green = green;
    l.Blue = blue;
    l.IntensityMin = l.IntensityMax = l.IntensityFrom = l.IntensityTo = intensity;
    l.Intensity = intensity;
    return l;
}

uint16_t AddStaticLight(int32_t floor, const TLightRec &light) {
    FloorStaticLights[floor].push_back(light);
    // The separate count has to follow the list's size after the push, before the floor is
    // selected.
    FloorStaticLightCounts[floor] = static_cast<int32_t>(FloorStaticLights[floor].size());
    SelectFloor(floor);
    return static_cast<uint16_t>(FloorStaticLights[floor].size() - 1);
}

void SetView(int32_t x, int32_t y, int16_t width, int16_t height, uint16_t fade) {
    ViewX = x;
    ViewY = y;
    ViewWidth = width;
    ViewHeight = height;
    // The clip limits are the last pixel inside the view: 720 x 534 gives 719 and 533.
    ClipWidth = static_cast<int16_t>(width - 1);
    ClipHeight = static_cast<int16_t>(height - 1);
    FadeLevel = fade;
    // Scales each alpha by the fade: 255 leaves it unchanged, 0 clears it, and fade 128 turns 200
    // into 100. A fade above 255 would not fit the byte.
    for (int i = 0; i < 256; ++i)
        AlphaTable[i] = static_cast<uint8_t>(fade * i / 255);
}

// Leaves the lists filled by AddStaticLight alone; only LightLists and their counts are emptied
// here.
void ResetLightsAndView() {
    for (int f = 0; f < LightListFloors; ++f) {
        LightLists[f].clear();
        LightCounts[f] = 0;
    }
    SelectFloor(0);
    SetView(0, 0, 720, 534);
}

std::unique_ptr<TFrameRec> AtlasFrame(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      uint32_t texture) {
    auto f = std::make_unique<TFrameRec>();
    f->Left = left, f->Top = top, f->Right = right, f->Bottom = bottom;
    // The box edges are inclusive, so left 10 and right 19 make a width of 10.
    f->Width = static_cast<int16_t>(right - left + 1);
    f->Height = static_cast<int16_t>(bottom - top + 1);
    f->InAtlas = 1;
    f->Texture = texture;
    f->PageWidth = f->PageHeight = 256;
    f->U0 = f->AtlasU = 0.2f, f->V0 = f->AtlasV = 0.1f, f->U1 = 0.6f, f->V1 = 0.5f;
    return f;
}

void GridMesh(TFrameRec &frame, int columns, int rows) {
    frame.QuadCount = static_cast<uint16_t>(columns * rows);
    frame.Quads = std::make_unique<TFrameQuad[]>(frame.QuadCount);
    // Mesh points are relative to the anchor, so a box starting at 246 starts at -10.
    const int x0 = frame.Left - 256, y0 = frame.Top - 256;
    // Multiplying before dividing spreads the remainder and makes neighbours share an edge: width
    // 10 in 3 columns gives offsets 0, 3, 6 and 10. The last edge is one past Right.
    const auto px = [&](int c) { return x0 + frame.Width * c / columns; };
    const auto py = [&](int r) { return y0 + frame.Height * r / rows; };
    const auto pu = [&](int c) { return frame.U0 + (frame.U1 - frame.U0) * static_cast<float>(c) / columns; };
    const auto pv = [&](int r) { return frame.V0 + (frame.V1 - frame.V0) * static_cast<float>(r) / rows; };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            TFrameQuad &q = frame.Quads[r * columns + c];
            // Column and row steps for the four corners, clockwise from the top left; the quads
            // themselves are stored row by row.
            const int cs[4] = {c, c + 1, c + 1, c}, rs[4] = {r, r, r + 1, r + 1};
            for (int k = 0; k < 4; ++k) {
                q.Screen[k] = {px(cs[k]), py(rs[k])};
                q.Space[k] = {px(cs[k]), py(rs[k]), 0};
                q.U[k] = pu(cs[k]);
                q.V[k] = pv(rs[k]);
                q.Orientation[k] = {0.0f, 1.0f, 0.0f, 1.0f};
            }
        }
}
