/*
 * Animates and draws a drifting sheet of fog for world 2 and another for world 3, each a wrapping
 * grid of cells with their own fade and wobble under one repeating picture. The two share their
 * code and differ by a TFogWorld of constants. Initialisation comes first: it sets the cell sizes
 * and periods the later steps divide by, and renders the picture into the texture of an effects
 * frame. Ticking then advances cells and offset by FrameTicks, and drawing lays the grid over the
 * view in triangle strips.
 */
#include "world/fog_layers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ascii_case.h"
#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "data/frame_raster.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "world/light_cycle.h"

TFogLayer FogLayerWorld3;
TFogLayer FogLayerWorld2;

namespace {

constexpr int32_t SiteInitFogLayerWorld3 = 4710;
constexpr int32_t SiteInitFogLayerWorld2 = 4711;
constexpr int32_t SiteBuildFogTexture = 4712;
constexpr int32_t SiteTickFogLayer = 4713;
constexpr int32_t SiteDrawFogLayer = 4714;

constexpr int32_t FogCellSize = 100;
// The picture is rendered into at most this many pixels a side.
constexpr int32_t FogTextureSide = 256;

// What tells the two layers apart.
struct TFogWorld {
    int16_t Colour;
    int32_t AlphaFrom, AlphaRange; // starting fade: From + [0, Range)
    // These ranges apply from a cell's second leg on; InitLayer draws the first periods from fixed
    // ranges that are the same for both layers.
    int32_t NewAlphaPeriod, NewAlphaPeriodRange;
    int32_t NewDriftPeriod, NewDriftPeriodRange;
    float SpeedX, SpeedY;
    int32_t Slot; // effects frame whose texture shows the layer
    float Brightness;
    bool Eased; // cells wobble along the ease curve, else linearly in whole units
};

constexpr TFogWorld Rocks = {250, 200, 50, 180, 180, 300, 200, 0.3f, 0.4f, 15, 2.0f, false};
constexpr TFogWorld Forest = {160, 0, 200, 280, 180, 200, 100, 0.7f, 0.8f, 13, 1.0f, true};

// The upper end is left out: Draw(-25, 50) gives -25 to 24.
int16_t Draw(int32_t low, int32_t range) {
    return static_cast<int16_t>(low + Random(range));
}

void InitLayer(TFogLayer &layer, const TFogWorld &w) {
    layer.OffsetX = 0;
    layer.OffsetY = 0;
    layer.SpeedScale = 0.1f;
    layer.SpeedX = w.SpeedX * layer.SpeedScale;
    layer.SpeedY = w.SpeedY * layer.SpeedScale;
    layer.CellWidth = FogCellSize;
    layer.CellHeight = FogCellSize;
    // The span is one full turn of the grid, so an offset wrapped by it meets the same cells
    // again. The picture joins up there only while FogGridSize is a multiple of the 8 cells it
    // repeats over.
    layer.SpanX = FogGridSize * layer.CellWidth;
    layer.SpanY = FogGridSize * layer.CellHeight;
    for (auto &column : layer.Cells)
        for (TFogCell &c : column) {
            c.R = c.G = c.B = w.Colour;
            c.AlphaFrom = Draw(w.AlphaFrom, w.AlphaRange);
            c.AlphaTo = Draw(w.AlphaFrom, w.AlphaRange);
            c.Alpha = c.AlphaFrom;
            c.AlphaTimer = 0;
            c.AlphaPeriod = Draw(280, 180);
            c.DriftFrom[0] = Draw(-25, 50);
            c.DriftFrom[1] = Draw(-25, 50);
            c.DriftX = c.DriftFrom[0];
            c.DriftY = c.DriftFrom[1];
            c.DriftTo[0] = Draw(-25, 50);
            c.DriftTo[1] = Draw(-25, 50);
            c.DriftTimer = 0;
            c.DriftPeriod = Draw(200, 100);
        }
}

// The first 8 characters of the upper-cased name; "" for a shorter name.
std::string MapKey(const std::string &mapFile) {
    return mapFile.size() < 8 ? std::string() : UpperAscii(mapFile.substr(0, 8));
}

void PickPicture(TFogLayer &layer, int32_t frame, void (*build)(int32_t)) {
    // HasTexture tells whether the picture's frame exists. The forest layer neither ticks nor
    // draws without it.
    layer.HasTexture = GetFrame(SetEffects, frame) != nullptr ? 1 : 0;
    if (layer.HasTexture)
        build(frame);
}

void BuildFogTexture(const TFogWorld &w, int32_t frame) {
    SetErrSite(SiteBuildFogTexture);
    const TFrameRec *slot = GetFrame(SetEffects, w.Slot);
    const TFrameRec *picture = GetFrame(SetEffects, frame);
    if (slot == nullptr || picture == nullptr || slot->InAtlas == 0)
        return;
    // The buffer is as large as the picture, at most 256 a side: the upload never reads past it.
    const int32_t width = std::clamp(picture->Right - picture->Left + 1, 1, FogTextureSide);
    const int32_t height = std::clamp(picture->Bottom - picture->Top + 1, 1, FogTextureSide);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    RasterizeFrame(*picture, 0, 0, width, height, pixels.data(), 100, w.Brightness);
    gl.BindTexture(GL_TEXTURE_2D, slot->Texture);
    // The binding above went past the cached BoundTexture, so the cache is made invalid and the
    // next DrawLayer binds again.
    BoundTexture = -1;
    // Rows are packed at 3 bytes a pixel. With the usual alignment of 4, a width of 101 would be
    // read as 304 bytes a row instead of 303, slanting the picture and running past the buffer.
    // The usual value is put back after the upload.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The layer repeats its picture every 8 cells.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void TickCell(TFogCell &c, const TFogWorld &w) {
    // Fade and drift run on separate timers. When a leg ends, its target becomes the next start
    // and the shown value rests for that tick, so nothing jumps. New periods start at 180 or more,
    // which keeps the divisions below from dividing by zero.
    if (c.AlphaTimer + FrameTicks >= c.AlphaPeriod) {
        c.AlphaTimer = 0;
        c.AlphaPeriod = Draw(w.NewAlphaPeriod, w.NewAlphaPeriodRange);
        c.AlphaFrom = c.AlphaTo;
        c.AlphaTo = Draw(w.AlphaFrom, w.AlphaRange);
    } else {
        // Multiplying before dividing keeps the integer result from collapsing to 0: from 200 to
        // 240 at timer 90 of 180 gives 200 + 40 * 90 / 180 = 220.
        c.Alpha =
            static_cast<int16_t>(c.AlphaFrom + (c.AlphaTo - c.AlphaFrom) * c.AlphaTimer / c.AlphaPeriod);
        c.AlphaTimer = static_cast<int16_t>(c.AlphaTimer + FrameTicks);
    }
    if (c.DriftTimer + FrameTicks >= c.DriftPeriod) {
        c.DriftTimer = 0;
        c.DriftPeriod = Draw(w.NewDriftPeriod, w.NewDriftPeriodRange);
        c.DriftFrom[0] = c.DriftTo[0];
        c.DriftFrom[1] = c.DriftTo[1];
        c.DriftTo[0] = Draw(-25, 50);
        c.DriftTo[1] = Draw(-25, 50);
        return;
    }
    if (w.Eased) {
        // The timer is scaled to a table index: 100 of 200 gives 127. The clamp holds it to the
        // entries 0..255.
        const float e = EaseTable[std::clamp(c.DriftTimer * 255 / c.DriftPeriod, 0, 255)];
        c.DriftX = c.DriftFrom[0] + static_cast<float>(c.DriftTo[0] - c.DriftFrom[0]) * e;
        c.DriftY = c.DriftFrom[1] + static_cast<float>(c.DriftTo[1] - c.DriftFrom[1]) * e;
    } else {
        c.DriftX = static_cast<float>(c.DriftFrom[0] +
                                      (c.DriftTo[0] - c.DriftFrom[0]) * c.DriftTimer / c.DriftPeriod);
        c.DriftY = static_cast<float>(c.DriftFrom[1] +
                                      (c.DriftTo[1] - c.DriftFrom[1]) * c.DriftTimer / c.DriftPeriod);
    }
    c.DriftTimer = static_cast<int16_t>(c.DriftTimer + FrameTicks);
}

// One wrap of an offset into 0..span: above the span it loses it once, below 0 it gains it once.
void WrapOnce(float &offset, int32_t span) {
    if (offset > static_cast<float>(span))
        offset -= static_cast<float>(span);
    else if (offset < 0.0f)
        offset += static_cast<float>(span);
}

void TickLayer(TFogLayer &layer, const TFogWorld &w, float factor) {
    SetErrSite(SiteTickFogLayer);
    for (auto &column : layer.Cells)
        for (TFogCell &c : column)
            TickCell(c, w);
    layer.OffsetX += static_cast<float>(FrameTicks) * layer.SpeedX * factor;
    layer.OffsetY += static_cast<float>(FrameTicks) * layer.SpeedY * factor;
    // One wrap is enough while a frame's travel stays below the span; ReduceModulo takes off any
    // rest at drawing time.
    WrapOnce(layer.OffsetX, layer.SpanX);
    WrapOnce(layer.OffsetY, layer.SpanY);
}

// The whole part taken modulo the span (its sign kept), the fraction kept.
float ReduceModulo(float v, int32_t span) {
    const float whole = std::trunc(v);
    // Converting a float that is not finite or lies outside the int32_t range is undefined, so
    // such values give 0, as does an empty span. Otherwise -250.5 with a span of 200 gives -50.5.
    if (span <= 0 || !std::isfinite(whole) || std::fabs(whole) > 2.0e9f)
        return 0.0f;
    return static_cast<float>(static_cast<int32_t>(whole) % span) + (v - whole);
}

} // namespace

void FogLatticeStart(float offset, int32_t view, int32_t span, int32_t cw, float &start, int32_t &first) {
    start = ReduceModulo(offset - static_cast<float>(view), span);
    first = 0;
    // The two loops bring start to -100 or less, but less than one cell below that, while first
    // counts the cells skipped. With cells of 100, -250 becomes -150 and first 1; 30 becomes -170
    // and first -2. The margin keeps the left and top edges out of view though vertices drift by
    // up to 25. A cw of 0 or less would never end, so DrawLayer checks it beforehand.
    while (start < -100.0f) {
        start += static_cast<float>(cw);
        ++first;
    }
    while (start > -100.0f) {
        start -= static_cast<float>(cw);
        --first;
    }
    // The remainder of a negative number is negative in C++, so the grid size is added to get a
    // usable index: -2 becomes FogGridSize - 2.
    first = ((first % FogGridSize) + FogGridSize) % FogGridSize;
}

namespace {

struct TFogColour {
    bool Rocks;
    int32_t Level; // the rocks' light level or the forest's fade
};

void GridPoint(const TFogLayer &layer, const TFogColour &colour, int32_t k, int32_t n, int32_t i0, int32_t j0,
               float sx, float sy) {
    const int32_t cw = layer.CellWidth;
    const TFogCell &c = layer.Cells[(k + i0) % FogGridSize][(n + j0) % FogGridSize];
    // Texture coordinates follow the cell number, not the screen position, so the picture travels
    // and wobbles with the cells. They and the colour must be set before the vertex, which takes
    // the values current at that moment.
    gl.TexCoord2f(static_cast<float>(k + i0) / 8.0f, static_cast<float>(n + j0) / 8.0f);
    const float x = static_cast<float>(k * cw) + sx + c.DriftX;
    const float y = static_cast<float>(n * cw) + sy + c.DriftY;
    if (colour.Rocks) {
        const int32_t b = colour.Level;
        // The rocks put the light level into the colour at a fixed alpha; the forest keeps its
        // colour and scales the cell's alpha instead, 100 at level 185 giving 72.
        gl.Color4ub(static_cast<GLubyte>(c.R * b / 255), static_cast<GLubyte>(c.G * b / 255),
                    static_cast<GLubyte>(c.B * b / 255), 95);
        gl.Vertex3f(x, y, -1.0f);
    } else {
        gl.Color4ub(static_cast<GLubyte>(c.R), static_cast<GLubyte>(c.G), static_cast<GLubyte>(c.B),
                    static_cast<GLubyte>(std::clamp(c.Alpha * colour.Level / 255, 0, 255)));
        gl.Vertex2f(x, y);
    }
}

void DrawLayer(const TFogLayer &layer, const TFogWorld &w, const TFogColour &colour) {
    SetErrSite(SiteDrawFogLayer);
    const int32_t cw = layer.CellWidth;
    const TFrameRec *slot = GetFrame(SetEffects, w.Slot);
    if (cw <= 0 || slot == nullptr)
        return;
    float sx = 0, sy = 0;
    int32_t i0 = 0, j0 = 0;
    FogLatticeStart(layer.OffsetX, ViewX, layer.SpanX, cw, sx, i0);
    FogLatticeStart(layer.OffsetY, ViewY, layer.SpanY, cw, sy, j0);
    // The extra columns and rows make up for the start outside the view. A width of 640 gives 9
    // columns, so the last vertex lies beyond 700 before drift.
    const int32_t cols = ViewWidth / cw + 3, rows = ViewHeight / cw + 4;
    if (BoundTexture != static_cast<int32_t>(slot->Texture)) {
        gl.BindTexture(GL_TEXTURE_2D, slot->Texture);
        BoundTexture = static_cast<int32_t>(slot->Texture);
    }
    // Each strip joins grid rows r - 1 and r. Neighbouring strips compute their shared row from
    // the same cells, so no gap opens between them.
    for (int32_t r = 1; r <= rows; ++r) {
        gl.Begin(GL_TRIANGLE_STRIP);
        for (int32_t k = 0; k <= cols; ++k) {
            GridPoint(layer, colour, k, r, i0, j0, sx, sy);
            GridPoint(layer, colour, k, r - 1, i0, j0, sx, sy);
        }
        gl.End();
        TriangleCount += 2 * rows;
    }
}

} // namespace

int32_t FogPictureWorld3(const std::string &MapFile) {
    const std::string key = MapKey(MapFile);
    if (key == "MAP04_02" || key == "MAP04_05")
        return 69;
    if (key == "MAP04_03" || key == "MAP04_06")
        return 68;
    // Other maps, and names too short for a key, use the slot's own frame, which is then rendered
    // into its own texture.
    return Rocks.Slot;
}

int32_t FogPictureWorld2(const std::string &MapFile) {
    return MapKey(MapFile) == "MAP02_05" ? 65 : Forest.Slot;
}

void InitFogLayerWorld3(TFogLayer &Layer, float FracX, float FracY) {
    SetErrSite(SiteInitFogLayerWorld3);
    InitLayer(Layer, Rocks);
    // InitLayer clears the offsets and sets the spans, so the starting fractions can only be
    // applied after it; 0.5 starts half a grid along.
    Layer.OffsetX = static_cast<float>(Layer.SpanX) * FracX;
    Layer.OffsetY = static_cast<float>(Layer.SpanY) * FracY;
    PickPicture(Layer, FogPictureWorld3(CurrentMapFile), BuildFogTextureWorld3);
}

void InitFogLayerWorld2(TFogLayer &Layer) {
    SetErrSite(SiteInitFogLayerWorld2);
    InitLayer(Layer, Forest);
    PickPicture(Layer, FogPictureWorld2(CurrentMapFile), BuildFogTextureWorld2);
}

void BuildFogTextureWorld3(int32_t Frame) {
    BuildFogTexture(Rocks, Frame);
}

void BuildFogTextureWorld2(int32_t Frame) {
    BuildFogTexture(Forest, Frame);
}

void TickFogLayerWorld3(TFogLayer &Layer, float Factor) {
    TickLayer(Layer, Rocks, Factor);
}

void TickFogLayerWorld2(TFogLayer &Layer) {
    if (Layer.HasTexture)
        TickLayer(Layer, Forest, 1.0f);
}

void DrawFogLayerWorld3(TFogLayer &Layer) {
    // Darkness never hides the fog fully: level 0 leaves 55, level 100 gives 78 + 55 = 133, and
    // 255 gives 255.
    const int32_t b = std::clamp(LightCycleLevel * 200 / 255 + 55, 0, 255);
    DrawLayer(Layer, Rocks, {true, b});
}

void DrawFogLayerWorld2(TFogLayer &Layer, uint8_t ViewFade) {
    if (!Layer.HasTexture)
        return;
    // Only 70 percent of the missing fade is taken off: 255 stays 255, 155 gives 185, and 0 still
    // leaves 77.
    DrawLayer(Layer, Forest, {false, 255 - (255 - ViewFade) * 70 / 100});
}
