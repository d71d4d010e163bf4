// The beasts of the loaded map: the beast list, the remains of dead beasts, ids, the walk tests
// beasts move by, killing beasts, their bite and their sounds.
//
// The host (or a single-player game) owns the true list; a network client rebuilds its own copy from
// every server frame. Beasts are added only by SpawnBeast and removed only by KillBeast; a removal
// closes the gap, so the index of every later beast drops by one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "creatures/beast_types.h"

extern std::vector<TBeastRec> Beasts;
extern uint32_t BeastCount; // always Beasts.size()
// The beasts of the level: BeastCount, as far as the list holds them.
inline int32_t BeastsInLevel() {
    return static_cast<int32_t>(std::min<size_t>(BeastCount, Beasts.size()));
}
extern uint8_t NextBeastId; // the id tried first for the next beast
extern std::vector<TBeastCorpse> BeastCorpses;
extern int32_t BeastCorpseCount;
// A network client keeps at most this many remains; beyond it the newest replace the oldest, so a long
// game (or a flood of events) neither grows the list without end nor slows every frame's drawing.
constexpr size_t BeastCorpseClientCapacity = 1000;

// The one-unit step of each of the 8 directions (0 up, 2 right, 4 down, 6 left).
extern const int32_t DirStepX[8];
extern const int32_t DirStepY[8];

// Releases every beast with its extension record, and every remains record.
void ClearBeasts();
// A free id: the first of NextBeastId, NextBeastId + 1, ... (wrapping after 255) that no beast carries.
uint16_t NewBeastId();

// The point is in the walk space of the floor, in no water area and in no door or map-item quad.
bool BeastCanStand(int32_t X, int32_t Y, int32_t Floor);
// The floors differ, or the walk is blocked, or the segment crosses a door quad.
bool BeastLineBlocked(int32_t FloorA, int32_t XA, int32_t YA, int32_t FloorB, int32_t XB, int32_t YB);
bool BeastLineFree(int32_t FloorA, int32_t XA, int32_t YA, int32_t FloorB, int32_t XB, int32_t YB);

// Appends remains and plays the death sound of Kind; the host also queues them for the clients.
void AddBeastCorpse(int32_t Floor, int32_t X, int32_t Y, int32_t Frame, float Scale, int32_t Kind);
// Removes the beast, leaving its remains; its spawner gets room for another. Nothing for a bad index.
void KillBeast(int32_t Index);
// Kills the spiders, scorpions, rats and frogs within 12 units on each axis of the point (a footstep, a
// landing stone); a killer's feet take the beast's tint. With AlsoCastBeasts the cast beasts of every
// Beast Master but the killer there die too.
void KillBeastsAt(int32_t Floor, int32_t X, int32_t Y, int16_t Killer, int32_t Side, bool Both,
                  bool AlsoCastBeasts);
// The kind whose death sound a remains frame plays (rat, spider, scorpion or frog; 0 otherwise).
int32_t CorpseFrameToKind(int32_t Frame);

// The beast sounds: 0 frog, 1 spider attack, 2 scorpion attack, 3 rat, 4 bat whistle, 5 snake.
enum TBeastSound : int32_t {
    BeastSoundFrog = 0,
    BeastSoundSpiderAttack = 1,
    BeastSoundScorpionAttack = 2,
    BeastSoundRat = 3,
    BeastSoundBatWhistle = 4,
    BeastSoundSnake = 5,
};
// Plays one of the beast sounds at a map point (nothing for another number); a host forwards it to
// the clients whatever the number.
void PlayBeastSound(int32_t Floor, int32_t X, int32_t Y, int32_t Sound);

// The damage of a bite by kind (0 for the harmless mote).
float BeastBiteDamage(int32_t Kind);
// The kind's bite spares a Fog Woman while she is vaporized.
bool BeastBiteSparesVapour(int32_t Kind);
// The player is a Fog Woman whose vapour is on.
bool IsVaporizedFogWoman(int16_t Player);
// The bite of a beast of the kind: the kind's damage, knock-back from the player's own facing, killed
// by a beast. Nothing for a vaporized Fog Woman when the kind spares her.
void BeastBite(int16_t Player, int32_t Kind);
// Damage dealt by beasts and cast beasts, as it goes to DamagePlayer. Tests may watch it.
using TBiteWatcher = void (*)(int16_t Victim, int16_t Attacker, float Damage, uint8_t Cause);
extern TBiteWatcher BiteWatcher;
// A bite as DamagePlayer takes it: knock-back from the victim's facing, no knock-back while busy.
void DamageByBite(int16_t Victim, int16_t Attacker, float Damage, uint8_t Cause);

// Once per tick: every beast's step, FrameTicks times.
void UpdateBeasts();
