// The graphics the game loads at start-up and for the menus.
#pragma once

#include <functional>
#include <vector>

// Sets the frame count of every graphics set to 0.
void ClearGraphicsSetFrameCounts();
// Loads the hero palettes and the start-up graphics sets.
void LoadStartupGraphics();
// The same as steps of about one graphics file each, in loading order, so that the start-up can load
// them a few at a time while the intro plays.
std::vector<std::function<void()>> StartupGraphicsSteps();
// Draws the loading panel at once (start-up runs before the message loop is free).
void DrawLoadingPanel();
// Loads the menu font atlas and rebuilds the glyph map.
void LoadMenuFont();
// Loads the menu textures and keeps their pixels for re-creating them.
void CacheMenuTextures();
