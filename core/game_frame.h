#pragma once

// One game step of a host or single-player game.
void GameFrame();
// Sets the pointer's look from what it is over.
void SetCursorFromTarget();
