#include "creatures/ai_driver.h"

// Computer players are not built yet: they stand where they were created.
void UpdateAiPlayers() {}
void AiThink() {}
