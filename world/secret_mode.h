// The secret mode's decorations.
#pragma once

#include <cstdint>

void TickSecretEffect();
