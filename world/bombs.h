// Bombs laid by heroes.
#pragma once

#include <cstdint>

void TickBombs();
// Damages every player standing in a bomb fire (once per step).
void BurnPlayersInBombs();
