#pragma once

// One game step of a host or single-player game.
void GameFrame();
// Sets the pointer's look from what it is over.
void SetCursorFromTarget();
// The pause key: a client asks its host; a host or a lone game toggles the pause itself.
void TogglePause();
