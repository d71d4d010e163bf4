#pragma once

// Frees the textures of the level's world graphics.
void FreeLevelTextures();
// Uploads the menu textures; with Reload set, re-creates them from their cached pixels.
void LoadMenuTextures(bool Reload);
