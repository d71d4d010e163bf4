// The host's event writers: what changes in the world is queued for the clients' next server frames.
// Each does nothing unless a network game is hosted.
#pragma once

#include <cstdint>

// The remains record Index (BeastCorpses), for every client.
void QueueBeastCorpse(int32_t Index);
// A beast sound at a map point, for the clients whose players are within 300 units of it.
void QueueBeastSound(int32_t Floor, int32_t X, int32_t Y, int32_t Sound);
