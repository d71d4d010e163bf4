// The beasts of the loaded map.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// One corner of a ghost's picture: its offset eases from one pose to the next and its alpha moves
// linearly between two values over Period steps.
struct TGhostCorner {
    float FromDX = 0, FromDY = 0, ToDX = 0, ToDY = 0;
    uint16_t FromAlpha = 255, ToAlpha = 255;
    uint16_t Time = 0, Period = 1;
};

// The ghost's own state; its corners in the order top-left, top-right, bottom-right, bottom-left.
struct TGhostFlight {
    TGhostCorner Corners[4];
};

struct TBeastRec {
    int32_t Floor = 0;
    int32_t X = 0, Y = 0;
    int32_t Z = 0; // height above the ground
    int32_t Kind = 0;
    uint8_t Moving = 0;    // walking, flying (bat) or jumping (frog)
    uint8_t InWater = 0;   // the frog is swimming
    uint8_t Attacking = 0; // a leap, dive, strike or attack jump is under way
    std::unique_ptr<TGhostFlight> Ghost; // ghosts only
};

extern std::vector<TBeastRec> Beasts;
extern uint32_t BeastCount;

// Once per tick: every beast's step, FrameTicks times.
void UpdateBeasts();
