// The host's event queues: what changes in the game is queued for the clients and sent with the next
// server frame. Every writer does nothing unless this computer hosts a network game.
#pragma once

#include <cstdint>

// A hero's death or special action, for every client.
void QueueHeroSpecial(int32_t Player, int32_t Action);
// A Magician starts its lightning attack, for every client.
void QueueHeroType2Attack(int32_t Player, int32_t Direction);
// Marks the inventory of a client's player for re-sending.
void QueueInventoryRefresh(int32_t Player);
// Start and end of a mana flow, for the client that owns the player.
void QueueManaFlow(int32_t Player);
void QueueManaTanking(int32_t Player);
// A status-panel slot of the player flashes, for the client that owns the player.
void QueuePanelFlash(int32_t Player, int32_t Slot);
// Attacker hurt Victim, for the client that owns the victim.
void QueuePlayerHurt(int32_t Victim, int32_t Attacker, uint8_t Fatal);
// An item flies into (Flag 0) or out of (Flag 1) an inventory slot of a client's player.
void QueueItemChange(int32_t Player, int32_t Slot, int32_t Item, uint8_t Flag);
// A key was used on its doors, for every client.
void QueueKeyUsed(int32_t Item);
// A splash at (X, Y) on water area AreaIndex, for every client.
void QueueWaterSplash(int16_t X, int16_t Y, uint8_t AreaIndex);
struct TFlyingObject;

// A player used switch Switch at game time UseTime, for every client; queued before the switch changes.
// The index travels as a word: a map holds up to 301 switches.
void QueueSwitchUse(uint16_t Switch, int32_t UseTime);
// A launcher shot Object (its serial, its emitter and the steps it has flown), for every client.
void QueueFlyingObject(const TFlyingObject *Object);
// The flying object Serial hit a player at (X, Y), for every client.
void QueueFlyingObjectHit(uint8_t Serial, int16_t X, int16_t Y);
// The remains record Index (BeastCorpses), for every client.
void QueueBeastCorpse(int32_t Index);
// A beast sound at a map point, for the clients whose players are within 300 units of it.
void QueueBeastSound(int32_t Floor, int32_t X, int32_t Y, int32_t Sound);
// A pickup placed or taken away, for every client.
void QueuePickupSpawned(int32_t Kind, int32_t X, int32_t Y, int32_t Floor);
void QueuePickupRemoved(int32_t Kind, int32_t X, int32_t Y, int32_t Floor);
// A client's player took a boost; its flight to the panel starts at the screen point.
void QueueManaPickupTaken(int32_t Player, int32_t ScreenX, int32_t ScreenY);
void QueueShieldPickupTaken(int32_t Player, int32_t ScreenX, int32_t ScreenY);
void QueueSwordPickupTaken(int32_t Player, int32_t ScreenX, int32_t ScreenY);
void QueueBootsPickupTaken(int32_t Player, int32_t ScreenX, int32_t ScreenY);
void QueueVisionPickupTaken(int32_t Player, int32_t ScreenX, int32_t ScreenY);
// Marks the item-bag list for re-sending to every client.
void QueueItemBagsRefresh();
// The hero items, for every client. A bomb laid; a bomb or fire trap laid in water that only fizzled.
void QueueBomb(int16_t Floor, int16_t X, int16_t Y);
void QueueWaterFizzle(int16_t Floor, int16_t X, int16_t Y);
// A teleport end laid (Second 0 the exit, 1 the entrance), and teleport Index removed (queued before the
// record goes).
void QueueTeleport(int16_t Floor, int16_t X, int16_t Y, int16_t Owner, uint8_t Second);
void QueueTeleportRemoved(int16_t Index);
// Magnet Index laid (Kind 0), grown (1) or removed (2, queued before the record goes).
void QueueMagnet(int16_t Index, uint8_t Kind);
// A fire trap laid, and a fire trap sprung.
void QueueFireTrap(int16_t Floor, int16_t X, int16_t Y, int16_t Owner);
void QueueFireTrapSprung(int16_t Floor, int16_t X, int16_t Y, int16_t Owner);
struct TManaSuckerFlight;
// A mana sucker's laying flight, and a sucker's shot at the opener of its container.
void QueueManaSuckerFlight(const TManaSuckerFlight &Flight);
void QueueManaSuckerShot(const TManaSuckerFlight &Shot);
struct TParticleBurst;

// A Stone Golem's throw from the launch point (X, Y) toward (TargetX, TargetY), for every client.
void QueueProjectile(int32_t Floor, int32_t X, int32_t Y, int32_t TargetX, int32_t TargetY);
// A Knight's magic ring, for every client.
void QueueParticleBurst(const TParticleBurst &Burst);
// A footprint, for the clients that need it.
void QueueFootprint(int16_t Floor, int16_t X, int16_t Y, uint8_t Side, uint16_t Player, uint8_t AngleByte,
                    uint8_t StrengthByte, uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t Alpha);
// A hero's pain cry, fight shout and hit cry (Victim hit by Attacker), for every client; the message cue
// of Player, for the client that owns it.
void QueueHeroPainSound(int16_t Player);
void QueueHeroFightSound(int16_t Player);
void QueueHeroHitSound(int16_t Victim, int16_t Attacker);
void QueueMessageSound(int16_t Player);
