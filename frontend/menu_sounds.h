// The menus' own sounds.
#pragma once

// The "Start" sound of a game start.
void PlayStartSound();
