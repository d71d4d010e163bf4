// The settings record, loaded from and saved to "game.ini".
#pragma once

#include <cstdint>

struct TGameConfig {
    uint8_t Dithering = 1;
};

extern TGameConfig GameConfig;
