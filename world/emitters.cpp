#include "world/emitters.h"

#include "core/err_sites.h"
#include "data/map_data.h"

TEmitter Emitters[EmitterTableSize];

// The map objects an emitter covers are still to come: the cover areas stay as loaded.
void BindEmitterCells() {}

void InitEmitters() {
    SetErrSite(2602);
    const uint32_t count = EmitterCount < static_cast<uint32_t>(EmitterTableSize) ? EmitterCount : 0;
    for (uint32_t i = 0; i < count; ++i) {
        TEmitter &e = Emitters[i];
        e.Counter = static_cast<int16_t>(-e.Delay);
        // In the prisons and caves an emitter without a static light stays off.
        if (WorldNumber <= 1)
            e.State = e.LinkId == -1 ? 0 : 1;
        else
            e.State = 1;
    }
}

// The emitters do not burn yet: their static lights keep the flicker's intensity.
void ApplyEmitterLights() {
    SetErrSite(2613);
}

// The emitters' cycle is not built yet: they keep their state.
void TickEmitters() {}

// The flames are not drawn yet.
void DrawEmitters(int16_t) {}
