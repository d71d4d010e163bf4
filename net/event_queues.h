// The host's event writers: what happens in a game step that the clients must see, queued for each
// client's next server frame. Each does nothing unless this computer hosts a network game.
#pragma once

#include <cstdint>

// A splash at (X, Y) on water area AreaIndex, for every client.
void QueueWaterSplash(int16_t X, int16_t Y, uint8_t AreaIndex);
