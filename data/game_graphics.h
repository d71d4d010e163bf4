// The graphics the game loads at start-up and for the menus.
#pragma once

// Sets the frame count of every graphics set to 0.
void ClearGraphicsSetFrameCounts();
// Loads the hero palettes and the start-up graphics sets.
void LoadStartupGraphics();
// Draws the loading panel at once (start-up runs before the message loop is free).
void DrawLoadingPanel();
// Loads the menu font atlas and rebuilds the glyph map.
void LoadMenuFont();
// Loads the menu textures and keeps their pixels for re-creating them.
void CacheMenuTextures();
