// The store of the objects made during play, emptied before every map; the light that tints a small
// map object; and the clocks of the animated map objects.
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "world/play_object_types.h"
#include "world/world_types.h"

constexpr int ProjectileSlots = 101;
constexpr int AnimClockCapacity = 400;

// Thrown stones: a table of slots, empty slots null.
extern std::unique_ptr<TProjectile> Projectiles[ProjectileSlots];
// Lists: footprints run oldest to newest, new bombs go to the front, new bursts to the back. Elements
// keep their addresses while they are in a list.
extern std::vector<TFootprint> Footprints;
extern std::list<TBomb> Bombs;
extern std::list<TParticleBurst> ParticleBursts;
// Arrays that grow and shrink one record at a time; each count is its array's size.
extern std::vector<TFireTrap> FireTraps;
extern int16_t FireTrapCount;
extern std::vector<TMagnet> Magnets;
extern int32_t MagnetCount;
extern std::vector<TTeleport> Teleports;
extern int32_t TeleportCount;
extern std::vector<TItemBag> ItemBags;
extern uint16_t ItemBagCount;
extern std::vector<TManaSuckerFlight> ManaSuckerFlights;
extern uint16_t ManaSuckerFlightCount;
extern std::vector<TManaSuckerFlight> ManaSuckerShots;
extern uint16_t ManaSuckerShotCount;
// The fire traps, magnets and teleports in play: each count, as far as its array holds them.
inline int32_t FireTrapsInMap() {
    return static_cast<int32_t>(
        std::min<size_t>(static_cast<size_t>(std::max<int32_t>(FireTrapCount, 0)), FireTraps.size()));
}
inline int32_t MagnetsInPlay() {
    return static_cast<int32_t>(
        std::min<size_t>(static_cast<size_t>(std::max(MagnetCount, 0)), Magnets.size()));
}
inline int32_t TeleportsInPlay() {
    return static_cast<int32_t>(
        std::min<size_t>(static_cast<size_t>(std::max(TeleportCount, 0)), Teleports.size()));
}

extern TAnimClock AnimClocks[AnimClockCapacity];
extern uint16_t AnimClockCount;
// The animation clocks of the map: AnimClockCount, as far as the table holds them.
inline int32_t AnimClocksInMap() {
    return std::min<int32_t>(AnimClockCount, AnimClockCapacity);
}

// Before a map is released: empties every list above (the magnets' hums are stopped first) and drops
// the emitters. Harmless when everything is already empty.
void ClearMapObjects();
// The tint of a small object (an item bag, a pickup) at (X, Y) on Floor, by world: the static lights
// of the point (prisons), the light grid at (X, Y + Offset) (caves), a fixed 200 grey (forest), the
// dynamic lights through the light ramp (rocks), white otherwise; then Brightness added, clamped.
void GetObjectLight(int32_t Floor, int32_t X, int32_t Y, int32_t Offset, uint8_t &Red, uint8_t &Green,
                    uint8_t &Blue, int32_t Brightness);
// Once per tick on every computer: every clock grows by FrameTicks, wrapping at 200.
void TickAnimClocks();
