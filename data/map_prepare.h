// Map preparation: turns a loaded map file into what play and drawing work from.
#pragma once

// Runs after the map file is read, with the current floor 0; a menu scene gets only what drawing
// needs. On return the current floor is 0.
void PrepareMap(bool MenuScene);
