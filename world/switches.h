// The map's wall switches.
#pragma once

// At level set-up: applies the stored state of every switch to its targets.
void ApplySwitchStates();
