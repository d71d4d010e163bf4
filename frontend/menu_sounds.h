// The menus' own sounds: the click, the start of a game, and the sounds of the picture buttons.
#pragma once

// "MenuTick" at 70 to 97 per cent of its frequency; a new instance even while one plays.
void PlayMenuClick();
// Called when the pointer enters a menu button; it plays nothing.
void PlayMenuHover();
// The "Start" sound of a game start: a menu sound in the menu, else a sound of the level.
void PlayStartSound();
// A picture button pressed (the "Select" sound at 80 per cent) and released over (at the click pitch of
// the menu frame).
void PlayButtonPressSound();
void PlayButtonClickSound();
