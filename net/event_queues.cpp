// The client event queues are not built yet: a hosted game has no client to queue for.
#include "net/event_queues.h"

#include "core/game_state.h"

void QueueWaterSplash(uint8_t, int16_t, int16_t) {
    if (!NetGame || !IsServer)
        return;
}
