// The Beast Master's cast beasts.
#pragma once

#include <cstdint>
#include <vector>

// One cast beast, in its owner's list (TPlayerRec.CastBeasts, the newest first).
struct TCastBeast {
    TCastBeast *Next = nullptr;
    TCastBeast *Prev = nullptr;
    uint16_t Owner = 0;
    uint16_t AppearTime = 30; // steps left of the flight out of the owner; 0 once landed
    uint16_t OwnerFacing = 0;
    int16_t AppearFromX = 0, AppearFromY = 0;
    uint16_t AppearLift = 38;
    int16_t LandX = 0, LandY = 0;
    int16_t X = 0, Y = 0;
    int16_t NextX = 0, NextY = 0;
    int16_t LeapFromX = 0, LeapFromY = 0;
    float ExactX = 0, ExactY = 0;
    int16_t Direction = 0;
    int16_t Anim = 0;
    uint16_t Floor = 0;
    int16_t RestTime = 0;
    int16_t Frame = 0;
    std::vector<uint16_t> Path;
    float PathLength = 0;
    int16_t PathIndex = 0;
    uint8_t Leaping = 0;
    uint8_t Bitten = 0;
    int16_t Target = -1;
    int16_t LeapTime = 0, LeapProgress = 0;
    int16_t LeapCooldown = 150;
};

// The length of the player's list; 0 for a player outside the table.
int16_t CountCastBeasts(int32_t Player);
// Turns every cast beast of the player into a corpse and frees the player's list.
void FreeCastBeasts(uint16_t player);
// Once per tick: the cast beasts' work, FrameTicks times.
void UpdateCastBeasts();
// The player's beasts still appearing, the group behind the caster (Behind) or in front of it.
void DrawCastingBeasts(uint16_t player, bool Behind);
// A landed cast beast (a draw-list node).
void DrawCastBeast(const TCastBeast *Beast);
