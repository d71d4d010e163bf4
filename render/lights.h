#pragma once

// Builds the brightness ramp of the lights, once at start-up.
void BuildLightRamp();
