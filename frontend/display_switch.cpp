// The colour depth and the window size are switched by the options screen and the 1024 x 768 split
// screen, which come later: until then the requests are dropped and the window keeps its size.
#include "frontend/display_switch.h"

#include "frontend/menu.h"

void ToggleColorDepth() {
    ColorDepthRequest = 0;
}

void SwitchResolution(bool) {}
