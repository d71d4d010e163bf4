// No network game can be hosted yet, so there is never a client to queue events for.
#include "net/event_queues.h"

void QueueBeastCorpse(int32_t) {}
void QueueBeastSound(int32_t, int32_t, int32_t, int32_t) {}
