#include "creatures/beasts.h"

std::vector<TBeastRec> Beasts;
uint32_t BeastCount = 0;
