// The map-wide effects set up for each level: the earthquake, the lightning and the fog layers.
#pragma once

#include <cstdint>
#include <string>

struct TEarthquake {
    int32_t Params[6] = {0, 0, 0, 0, 0, 0};
    uint8_t Armed = 0;  // waiting for the next quake
    int32_t Timer = 0;  // steps until the next quake
    int32_t ShakeY = 0; // vertical shake offset
    int32_t ShakeX = 0; // horizontal shake offset
};

struct TLightning {
    int32_t MinInterval = 0;
    int32_t MaxInterval = 0;
    int32_t Timer = 0; // steps until the next flash; 0 with no lightning
};

// The fog-cloud grid of one world; the texture is chosen by the map's name.
struct TFogLayer {
    uint8_t Active = 0;
    std::string MapName;
};

extern TEarthquake Earthquake;
extern TLightning Lightning;
extern TFogLayer FogWorld2;
extern TFogLayer FogWorld3;

// Stores the six earthquake parameters and arms the first quake at E + Random(F - E); all zeros: none.
void InitEarthquake(int32_t A, int32_t B, int32_t C, int32_t D, int32_t E, int32_t F);
// Stores the lightning interval and arms the first flash; (0, 0): none.
void InitLightning(int32_t MinInterval, int32_t MaxInterval);
void InitFogLayerWorld2(TFogLayer &Fog);
void InitFogLayerWorld3(TFogLayer &Fog, int32_t Unused);

// The earthquake's timer and shaking, once per tick.
void TickEarthquake();
// The fog and cloud layers: advanced and drawn by the map view, once per view drawn.
void TickFogLayerWorld3(TFogLayer &Layer, float Factor);
void DrawFogLayerWorld3(TFogLayer &Layer);
void TickFogLayerWorld2(TFogLayer &Layer);
void DrawFogLayerWorld2(TFogLayer &Layer, uint8_t ViewFade);
// Advances and draws the lightning flashes; the frame drawing calls it once per frame of a single view.
void TickLightning();
