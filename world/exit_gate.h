// The exit gate's sparkles.
#pragma once

#include <cstdint>

void TickExitGate();
