// The drifting fog of two worlds, drawn with the map: the rocks' clouds first, under everything, and the
// forest's mist last, over everything. A layer is a 16 x 16 grid of cells 100 units apart that wraps
// around and drifts across the map; each cell wobbles about its grid point and, in the forest, fades in
// and out on its own. The layer's picture is chosen by the map's file name when the map is loaded.
#pragma once

#include <cstdint>
#include <string>

constexpr int FogGridSize = 16;

struct TFogCell {
    int16_t R = 0, G = 0, B = 0;
    int16_t Alpha = 0;
    int16_t AlphaFrom = 0, AlphaTo = 0;
    int16_t AlphaTimer = 0, AlphaPeriod = 0;
    int16_t DriftFrom[2] = {0, 0};
    int16_t DriftTo[2] = {0, 0};
    int16_t DriftTimer = 0, DriftPeriod = 0;
    float DriftX = 0, DriftY = 0; // the cell's displacement from its grid point
};

struct TFogLayer {
    uint8_t HasTexture = 0;
    TFogCell Cells[FogGridSize][FogGridSize]; // first index along x
    float OffsetX = 0, OffsetY = 0;           // drift of the whole grid, kept in 0..span
    float SpeedScale = 0;
    float SpeedX = 0, SpeedY = 0; // per game step
    int32_t SpanX = 0, SpanY = 0;
    int32_t CellWidth = 0, CellHeight = 0;
};

extern TFogLayer FogLayerWorld3; // the rocks' clouds
extern TFogLayer FogLayerWorld2; // the forest's mist

// The first lattice line left of (or above) -100 of a layer scrolled by Offset (wrapping at Span) seen from
// View, Spacing apart, and the lattice index (0..15) it starts at.
void FogLatticeStart(float Offset, int32_t View, int32_t Span, int32_t Spacing, float &Start, int32_t &First);

// The effects frame that becomes the layer's picture on the map (CurrentMapFile).
int32_t FogPictureWorld3(const std::string &MapFile);
int32_t FogPictureWorld2(const std::string &MapFile);

// At the end of a map load of its world: the layer's drift, its cells and its picture. FracX and FracY
// place the rocks' grid at a fraction of its span.
void InitFogLayerWorld3(TFogLayer &Layer, float FracX, float FracY);
void InitFogLayerWorld2(TFogLayer &Layer);
// Renders the picture frame into the texture of the world's fog slot.
void BuildFogTextureWorld3(int32_t Frame);
void BuildFogTextureWorld2(int32_t Frame);

// Once per view drawn, right before the layer's drawing: the cells' fades and wobbles and the drift.
void TickFogLayerWorld3(TFogLayer &Layer, float Factor);
void TickFogLayerWorld2(TFogLayer &Layer);
// The layer over the view being drawn: the clouds lit by the light cycle at depth -1; the mist faded
// with the view (ViewFade of the viewing player).
void DrawFogLayerWorld3(TFogLayer &Layer);
void DrawFogLayerWorld2(TFogLayer &Layer, uint8_t ViewFade);
