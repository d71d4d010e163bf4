#include "frontend/menu_sounds.h"

// The sound catalogue is not built yet: the start is silent.
void PlayStartSound() {}
