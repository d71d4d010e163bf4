// The host's event queues: what changes in the game is queued for the clients and sent with the next
// server frame. Every writer does nothing unless this computer hosts a network game.
#pragma once

#include <cstdint>
#include <string>

struct tServer_Connection;
struct TBeastCorpse;

// The event kinds that carry a serial byte. On a host each byte counts the kind's events; on a
// client it holds the last one applied.
enum TEventSerialKind : uint8_t {
    SerialItem1,
    SerialItem2,
    SerialBomb,
    SerialFireTrap,
    SerialFireTrapSprung,
    SerialBurst,
    SerialMagnet,
    SerialTeleport,
    SerialTeleportGone,
    SerialHeroAction,
    SerialProjectile,
    SerialLightning,
    SerialSwitch,
    SerialSuckerFlight,
    SerialSuckerShot,
    SerialKill,
    SerialChat,
    SerialFightSound,
    SerialHitSound,
    SerialHurt1,
    SerialHurt2,
    SerialManaFlow1,
    SerialManaFlow2,
    SerialManaTank1,
    SerialManaTank2,
    SerialMessageSound,
    SerialPanelFlash1,
    SerialPanelFlash2,
    SerialPickupTaken1,
    SerialPickupTaken2 = SerialPickupTaken1 + 5,
    SerialPickupSpawn = SerialPickupTaken2 + 5,
    SerialPickupGone,
    SerialPlayerLeft,
    SerialCulledCorpse,
    EventSerialKinds
};
extern uint8_t EventSerials[EventSerialKinds];

// The client's second player, -1 when it has none.
int32_t ClientSecondPlayer(const tServer_Connection &c);
// The first client whose first or second player is Player; -1 when none.
int16_t FindClientOfPlayer(int16_t Player);
// Some client's lightning queue holds an attack of the player.
bool HasPendingLightning(int32_t Player);
// Player is within 350 units of the view of First or Second (-1: First again).
bool IsPlayerInHearing(int32_t First, int32_t Second, int32_t Player);
// After a frame was built for the client: empties what was sent once and removes spent entries.
void ResetNetPlayerFrame(tServer_Connection &c);
// After all frames of a tick: the flying objects' ages grow by the tick's steps once they were sent.
void AgeFlightEvents(tServer_Connection &c);
void AgeAllFlightEvents();
// The 11 bytes of a beast's remains as a frame carries them.
void WriteCorpseRecord(const TBeastCorpse &Corpse, uint8_t *Bytes);

// A kill notice (Kind, Victim, Killer), for every client.
void QueueKillNotice(uint8_t Kind, uint8_t Victim, uint8_t Killer);
// A chat line said by Speaker, for every client but SpeakerClient (-1: the host's own player).
void QueueChatMessage(uint8_t Voice, int32_t SpeakerClient, uint8_t Speaker, const std::string &Text);
// Remains of frames 174..181 for the culling clients.
void QueueCulledCorpse(int32_t Index);
// A player's client left the game, for every client.
void QueuePlayerLeft(int32_t Player);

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
// An item flies into (Leaving 0) or out of (Leaving 1) an inventory slot of a client's player, from or
// to the screen point (X, Y).
void QueueItemChange(int32_t Player, int32_t Slot, int32_t Item, uint8_t Leaving, int32_t X, int32_t Y);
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
// A hero's pain cry, fight shout and hit cry (Victim hit by Attacker: the cry's variant is the
// attacker's class), for the clients that hear the player; the message cue of Player, for the client
// whose first player it is.
void QueueHeroPainSound(int16_t Player);
void QueueHeroFightSound(int16_t Player);
void QueueHeroHitSound(int16_t Victim, int16_t Attacker);
void QueueMessageSound(int16_t Player);
