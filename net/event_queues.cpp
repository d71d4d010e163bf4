// The event queues are not built yet: nothing is sent.
#include "net/event_queues.h"

void QueueHeroSpecial(int32_t, int32_t) {}
void QueueHeroType2Attack(int32_t, int32_t) {}
void QueueInventoryRefresh(int32_t) {}
void QueueManaFlow(int32_t) {}
void QueueManaTanking(int32_t) {}
void QueuePanelFlash(int32_t, int32_t) {}
void QueuePlayerHurt(int32_t, int32_t, uint8_t) {}
void QueueItemChange(int32_t, int32_t, int32_t, uint8_t) {}
void QueueKeyUsed(int32_t) {}
void QueueWaterSplash(int16_t, int16_t, uint8_t) {}
void QueueSwitchUse(uint16_t, int32_t) {}
void QueueFlyingObject(const TFlyingObject *) {}
void QueueFlyingObjectHit(uint8_t, int16_t, int16_t) {}
void QueueBeastCorpse(int32_t) {}
void QueueBeastSound(int32_t, int32_t, int32_t, int32_t) {}
void QueuePickupSpawned(int32_t, int32_t, int32_t, int32_t) {}
void QueuePickupRemoved(int32_t, int32_t, int32_t, int32_t) {}
void QueueManaPickupTaken(int32_t, int32_t, int32_t) {}
void QueueShieldPickupTaken(int32_t, int32_t, int32_t) {}
void QueueSwordPickupTaken(int32_t, int32_t, int32_t) {}
void QueueBootsPickupTaken(int32_t, int32_t, int32_t) {}
void QueueVisionPickupTaken(int32_t, int32_t, int32_t) {}
void QueueItemBagsRefresh() {}
void QueueBomb(int16_t, int16_t, int16_t) {}
void QueueWaterFizzle(int16_t, int16_t, int16_t) {}
void QueueTeleport(int16_t, int16_t, int16_t, int16_t, uint8_t) {}
void QueueTeleportRemoved(int16_t) {}
void QueueMagnet(int16_t, uint8_t) {}
void QueueFireTrap(int16_t, int16_t, int16_t, int16_t) {}
void QueueFireTrapSprung(int16_t, int16_t, int16_t, int16_t) {}
void QueueManaSuckerFlight(const TManaSuckerFlight &) {}
void QueueManaSuckerShot(const TManaSuckerFlight &) {}
void QueueProjectile(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void QueueParticleBurst(const TParticleBurst &) {}
void QueueFootprint(int16_t, int16_t, int16_t, uint8_t, uint16_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t,
                    uint8_t) {}
void QueueHeroPainSound(int16_t) {}
void QueueHeroFightSound(int16_t) {}
void QueueHeroHitSound(int16_t, int16_t) {}
void QueueMessageSound(int16_t) {}
