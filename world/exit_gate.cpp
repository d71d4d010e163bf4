#include "world/exit_gate.h"

// The gate's sparkles are not built yet.
void TickExitGate() {}
