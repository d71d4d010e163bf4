// Fire traps laid by heroes: armed a second and a half after laying, set off by the first player who
// comes within 30 units, its owner included; then one large and ten small flames burn for half a second,
// each player who enters them once, and the trap is gone. Others see a trap only while it is laid and
// arms; its owner always, and a player whose vision boost runs, blinking.
#pragma once

#include <cstdint>
#include <span>

// A fire-trap event (laid or sprung) as a client receives it: floor x 16 + owner, the packed position.
constexpr size_t FireTrapEventSize = 4;
// Frames of the effects set: the plate, and the ten fire frames from 53.
constexpr int FireTrapPlateFrame = 63, FireTrapFireFrame = 53;

// Lays a fire trap of Owner; false when the point lies in water (no trap made).
bool AddFireTrap(int16_t Owner, int16_t Floor, int16_t X, int16_t Y);
// Fire-trap events on a network client; events too short or naming a player or floor the game does not
// have are ignored, and so are new traps beyond the client's bound.
void AddFireTrapNet(std::span<const uint8_t> Event);
void TriggerFireTrapNet(std::span<const uint8_t> Event);
// Arms, burns out and removes the traps, and on a host or alone springs them on their victims (each
// game step).
void TickFireTraps();
void RemoveFireTrap(int16_t Index);
// True when the trap burnt the player before; otherwise the player is recorded as burnt.
bool MarkFireTrapVictim(int16_t Trap, int16_t Player);
// The centre and one small flame of a burning trap (draw-list nodes).
void DrawFireTrap(int32_t Index);
void DrawFireTrapFlame(int32_t Index, int32_t Flame);
// The plates of the traps on the current floor, as the view's player sees them.
void DrawFireTraps(int16_t ViewPlayer);
void DrawFireTrapBase(int16_t Index, int16_t ViewPlayer);
// The alphas of a burning trap's centre and of one small flame (FadeSteps, Size), and that flame's scale.
int32_t FireTrapCentreAlpha(int16_t BurnTime);
void FireTrapFlameLook(int16_t BurnTime, int32_t FadeSteps, int32_t Size, int32_t &Alpha, int32_t &Scale);
