// A hero in play for the tests of traps, flames and flying objects: full mana, held by no magnet and
// long out of any teleport, as a level's heroes are when nothing has happened to them.
#pragma once

#include "tests/support/map_fixture.h"

inline TPlayerRec &AddHazardHero(MapFixture &map, int32_t x, int32_t y, uint8_t floor = 0) {
    TPlayerRec &p = map.AddTestPlayer(x, y, floor);
    p.Mana = 100;
    p.MagnetOwner = 255;
    p.MagnetIndex = 65535;
    p.SinceTeleport = 1000;
    return p;
}
