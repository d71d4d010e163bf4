// The client event queues are not built yet: a hosted game has no client to queue for.
#include "net/event_queues.h"

void QueueSwitchUse(uint16_t, int32_t) {}
void QueueFlyingObject(const TFlyingObject *) {}
void QueueFlyingObjectHit(uint8_t, int16_t, int16_t) {}
