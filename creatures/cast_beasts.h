// The Beast Master's cast beasts: while he casts, spider-like beasts fly out of him (at most 7 at a
// time), wander on walk paths near him and leap at other players who come 70 to 90 units near; their
// bites count as his. They live in a list of their owner's player record, not in the beast list.
#pragma once

#include <cstdint>
#include <vector>

// One cast beast, in its owner's list (TPlayerRec.CastBeasts, the newest first).
struct TCastBeast {
    TCastBeast *Next = nullptr;
    TCastBeast *Prev = nullptr;
    uint16_t Owner = 0;
    uint16_t AppearTime = 30; // steps left of the flight out of the owner; 0 once landed
    uint16_t OwnerFacing = 0; // the owner's 16-way facing at the cast
    int16_t AppearFromX = 0, AppearFromY = 0;
    uint16_t AppearLift = 38;
    int16_t LandX = 0, LandY = 0;
    int16_t X = 0, Y = 0;
    int16_t NextX = 0, NextY = 0; // the point walked or leapt to
    int16_t LeapFromX = 0, LeapFromY = 0;
    float ExactX = 0, ExactY = 0;
    int16_t Direction = 0; // 8-way
    int16_t Anim = 0;      // 0..31
    uint16_t Floor = 0;
    int16_t RestTime = 0;
    int16_t Frame = 0; // spider frames 0..39 of the "Beasts" set
    std::vector<uint16_t> Path;
    int16_t PathCount = 0;
    float PathLength = 0;
    int16_t PathIndex = 0;
    uint8_t Leaping = 0;
    uint8_t Bitten = 0;
    int16_t Target = -1;
    int16_t LeapTime = 0, LeapProgress = 0;
    int16_t LeapCooldown = 150;
};

constexpr int16_t MaxCastBeasts = 7;
constexpr int16_t CastBeastLimit = MaxCastBeasts;

// A new cast beast at the head of the player's list; nothing when he has 7.
void CastBeast(int16_t Player);
// The length of the player's list; 0 for a bad index.
int16_t CountCastBeasts(int16_t Player);
// Once per tick: the pass over every Beast Master's cast beasts, FrameTicks times.
void UpdateCastBeasts();
// The player's death: each cast beast becomes spider remains; the list is emptied.
void FreeCastBeasts(uint16_t Player);
// Releasing the player's record: the list is emptied and nothing is left behind.
void ReleaseCastBeasts(uint16_t Player);
// Every cast beast of every Beast Master but Killer within Reach - 1 units on each axis of the point
// on Floor dies into spider remains.
void KillCastBeastsAt(int32_t Floor, int32_t X, int32_t Y, int16_t Killer, int32_t Reach);

// A new walk near the owner: false when the beast pauses instead (NearOwnerMayRest) or finds none.
bool PlanCastBeastWander(TCastBeast &Beast, bool NearOwnerMayRest);
// A player to leap at: another player on the floor 70 to 90 units away with a free walk to him.
bool CastBeastPickTarget(int16_t Owner, TCastBeast &Beast);

// The player's cast beasts still flying out: Behind selects those drawn before his sprite (he faced up
// the screen), else those drawn after it.
void DrawCastingBeasts(uint16_t Player, bool Behind);
// The landed cast beasts of the current floor (shadows of the leaping ones): the end of the ground pass.
void DrawCastBeastsOnGround();
// A leaping cast beast (a draw-list node).
void DrawCastBeast(const TCastBeast *Beast);
