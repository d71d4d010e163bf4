#include "world/switches.h"

// The switches' targets are still to come: the stored states stay as loaded.
void ApplySwitchStates() {}
