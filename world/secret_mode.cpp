#include "world/secret_mode.h"

// The secret mode is not built yet.
void TickSecretEffect() {}
