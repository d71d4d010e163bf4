// The host's event writers: what happens in a game step that the clients must see, queued for each
// client's next server frame. Each does nothing unless this computer hosts a network game.
#pragma once

#include <cstdint>

// A splash on water area Kind at (X, Y), for every client.
void QueueWaterSplash(uint8_t Kind, int16_t X, int16_t Y);
