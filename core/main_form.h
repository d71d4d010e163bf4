// The main form's event handlers, connected to the game window.
#pragma once

// Routes the window's key, mouse, wheel and close events to the game's handlers.
void InstallWindowHandlers();
