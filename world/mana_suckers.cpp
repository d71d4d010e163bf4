#include "world/mana_suckers.h"

#include "data/map_data.h"

// Mana suckers are not built yet: a container only records their owners, and nothing flies.
void TickManaSuckerFlights() {}
void TickManaSuckerShots() {}

// Mana suckers are not drawn yet.
void DrawManaSuckerFlight(int32_t) {}
void DrawManaSuckerShot(int32_t) {}

bool AddManaSucker(int16_t Player, int16_t Container) {
    if (Player < 0 || Container < 0 || Container >= ContainerCount || Container >= ContainerCapacity)
        return false;
    TContainer &c = Containers[Container];
    if (c.SuckerOwnerCount < 0 || c.SuckerOwnerCount >= ManaSuckersPerContainer)
        return false;
    c.SuckerOwners[c.SuckerOwnerCount++] = static_cast<uint8_t>(Player);
    return true;
}

void AddManaSuckerFlight(int16_t) {}

// The shots are still to come: the suckers' bite is all there is of them.
void FireManaSuckers(int16_t, int16_t) {}
