// Fire traps laid by heroes.
#pragma once

#include <cstdint>

// Arms the fire traps and springs them on a victim (once per step).
void TickFireTraps();
