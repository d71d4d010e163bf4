// Lights are not built yet: there is no ramp to prepare.
#include "render/lights.h"

void BuildLightRamp() {}
