// The Stone Golem's stones and the swaying sprites of the forest.
#pragma once

#include <cstdint>

void TickProjectiles();
// Only in the forest world.
void TickSwayAnims();
