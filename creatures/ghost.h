// The ghost: it floats through walls towards players or to wandering points, turns smoothly, hovers
// up and down and strikes once when it comes close; after a strike it flies off the other way. Only
// the host (or a single-player game) flies ghosts.
#pragma once

#include <cstdint>

#include "creatures/beast_types.h"

// Both poses of a corner: offsets of -5..5 pixels each.
void RandomCornerOffsets(TGhostCorner &Corner);
// Gives a new ghost its flight record (exact position at the spawn point, hover and corner wobble).
void MakeGhostFlight(TBeastRec &Beast);
// Starts the ghost's next flight: at a player within reach, or to a wandering point (straight away
// from its target after a strike).
void PlanGhostFlight(int32_t Index);
// A player to fly at (on the ghost's floor within 150 units, walls no matter), or -1.
int16_t GhostPickTarget(int32_t Index);
// The ghost's target is out, teleporting, or swings at it while facing it: the strike is broken off.
bool GhostThreatened(const TBeastRec &Ghost);
// The signed turn (-179..180) from one heading to another; the result is +1 for a clockwise turn.
int16_t AngleDelta(int32_t From, int32_t To, int16_t &Delta);
// While a flight's turn is shown (its first 30 steps, not striking, the start and end headings in
// different directions), the two directions d1 and d2 the picture cross-fades between and the share
// (0..255) of d2; false otherwise.
bool GhostTurnFade(const TBeastRec &Ghost, int32_t &D1, int32_t &D2, int32_t &Blend);
// One game step of a ghost.
void GhostThink(int32_t Index);
// The hover and corner wobble of one game step (a network client runs only these).
void AnimateGhostHover(TBeastRec &Beast, bool SetHeight);
// A network client: every ghost's hover timing and corner wobble, FrameTicks steps.
void AnimateGhostsNet();
