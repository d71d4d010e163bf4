// The computer players' driver.
#pragma once

// Once per tick after the human players' actions: the computer players' decisions.
void UpdateAiPlayers();
// Once per step at the start of each step of the player motion.
void AiThink();
