#include "creatures/beasts.h"

std::vector<TBeastRec> Beasts;
uint32_t BeastCount = 0;

// Beasts are not built yet: there are none.
void UpdateBeasts() {}
