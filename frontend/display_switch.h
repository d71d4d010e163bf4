// Switching the display between colour depths and between 800 x 600 and 1024 x 768.
#pragma once

// Carries out the colour-depth request of the options screen (and clears it).
void ToggleColorDepth();
// Switches the window to 1024 x 768 (true) or back to 800 x 600.
void SwitchResolution(bool To1024);
