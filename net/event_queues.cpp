// The client event queues are not built yet: a hosted game has no client to queue for.
#include "net/event_queues.h"

void QueueWaterSplash(int16_t, int16_t, uint8_t) {}
