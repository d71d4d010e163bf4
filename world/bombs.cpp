#include "world/bombs.h"

// Bombs are not built yet: there are none.
void TickBombs() {}
void BurnPlayersInBombs() {}
