#include "world/map_objects.h"

#include <algorithm>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "render/light_queries.h"
#include "render/lights.h"

std::unique_ptr<TProjectile> Projectiles[ProjectileSlots];
std::vector<TFootprint> Footprints;
std::list<TBomb> Bombs;
std::list<TParticleBurst> ParticleBursts;
std::vector<TFireTrap> FireTraps;
int16_t FireTrapCount = 0;
std::vector<TMagnet> Magnets;
int32_t MagnetCount = 0;
std::vector<TTeleport> Teleports;
int32_t TeleportCount = 0;
std::vector<TItemBag> ItemBags;
uint16_t ItemBagCount = 0;
std::vector<TManaSuckerFlight> ManaSuckerFlights;
uint16_t ManaSuckerFlightCount = 0;
std::vector<TManaSuckerFlight> ManaSuckerShots;
uint16_t ManaSuckerShotCount = 0;

TAnimClock AnimClocks[AnimClockCapacity];
uint16_t AnimClockCount = 0;

namespace {

// Empties a container and gives its storage back.
template <typename T> void Release(T &c) {
    T().swap(c);
}

uint8_t Clamp255(int64_t v) {
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

} // namespace

void ClearMapObjects() {
    SetErrSite(2664);
    for (std::unique_ptr<TProjectile> &p : Projectiles)
        p.reset();
    Release(Footprints);
    Release(Bombs);
    Release(ParticleBursts);
    Release(FireTraps);
    FireTrapCount = 0;
    // A magnet's hum loops until it is stopped: freeing the magnet alone would leave it playing into
    // the menu or the next map.
    for (TMagnet &m : Magnets)
        StopSound(m.SoundHandle);
    Release(Magnets);
    MagnetCount = 0;
    Release(Teleports);
    TeleportCount = 0;
    Release(ItemBags); // each bag owns its items
    ItemBagCount = 0;
    EmitterCount = 0;
    Release(ManaSuckerFlights);
    ManaSuckerFlightCount = 0;
    Release(ManaSuckerShots);
    ManaSuckerShotCount = 0;
}

void GetObjectLight(int32_t Floor, int32_t X, int32_t Y, int32_t Offset, uint8_t &Red, uint8_t &Green,
                    uint8_t &Blue, int32_t Brightness) {
    SetErrSite(2665);
    // The light queries leave their outputs alone where they find nothing (off the map, no ground
    // frame): such a point is dark.
    Red = Green = Blue = 0;
    switch (WorldNumber) {
    case 0:
        GetStaticLightAt(X, Y, 0, Red, Green, Blue);
        break;
    case 1:
        GetGridLightAt(Floor, X, Y + Offset, Red, Green, Blue);
        break;
    case 2:
        Red = Green = Blue = 200;
        break;
    case 3:
        GetDynamicLightAt(static_cast<int16_t>(X), static_cast<int16_t>(Y), 0, Red, Green, Blue);
        Red = LightRamp[Red];
        Green = LightRamp[Green];
        Blue = LightRamp[Blue];
        break;
    default:
        Red = Green = Blue = 255;
        break;
    }
    if (Brightness != 0) {
        Red = Clamp255(int64_t{Red} + Brightness);
        Green = Clamp255(int64_t{Green} + Brightness);
        Blue = Clamp255(int64_t{Blue} + Brightness);
    }
}

void TickAnimClocks() {
    SetErrSite(2666);
    const uint16_t count = AnimClocksInMap();
    for (uint16_t i = 0; i < count; ++i) {
        int32_t clock = AnimClocks[i].Clock + FrameTicks;
        if (clock >= 200)
            clock %= 200;
        AnimClocks[i].Clock = static_cast<uint16_t>(clock);
    }
}
