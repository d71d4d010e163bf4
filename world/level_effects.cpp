#include "world/level_effects.h"

#include "core/err_sites.h"
#include "core/random.h"
#include "data/map_data.h"

TEarthquake Earthquake;
TLightning Lightning;
TFogLayer FogWorld2;
TFogLayer FogWorld3;

void InitEarthquake(int32_t A, int32_t B, int32_t C, int32_t D, int32_t E, int32_t F) {
    SetErrSite(2606);
    Earthquake = TEarthquake{};
    const int32_t p[6] = {A, B, C, D, E, F};
    bool any = false;
    for (int i = 0; i < 6; ++i) {
        Earthquake.Params[i] = p[i];
        any = any || p[i] != 0;
    }
    if (!any)
        return;
    Earthquake.Armed = 1;
    Earthquake.Timer = E + (F > E ? Random(F - E) : 0);
}

void InitLightning(int32_t MinInterval, int32_t MaxInterval) {
    SetErrSite(2607);
    Lightning.MinInterval = MinInterval;
    Lightning.MaxInterval = MaxInterval;
    Lightning.Timer = 0;
    if (MinInterval == 0 && MaxInterval == 0)
        return;
    Lightning.Timer = MinInterval + (MaxInterval > MinInterval ? Random(MaxInterval - MinInterval) : 0);
}

void InitFogLayerWorld2(TFogLayer &Fog) {
    SetErrSite(2608);
    Fog.Active = 1;
    Fog.MapName = CurrentMapFile;
}

void InitFogLayerWorld3(TFogLayer &Fog, int32_t) {
    SetErrSite(2609);
    Fog.Active = 1;
    Fog.MapName = CurrentMapFile;
}

// The quake itself is not built yet: the armed quake waits and nothing shakes.
void TickEarthquake() {}

// The fog layers are not built yet: nothing drifts and nothing is drawn.
void TickFogLayerWorld3(TFogLayer &, float) {}
void DrawFogLayerWorld3(TFogLayer &) {}
void TickFogLayerWorld2(TFogLayer &) {}
void DrawFogLayerWorld2(TFogLayer &, uint8_t) {}
// The flashes are not built yet: nothing lights up.
void TickLightning() {}
