// One game step of each beast. Spiders, scorpions and rats move in unit sub-steps: they walk in short
// runs, turn and pause, and now and then leap at a nearby player and bite him at the end of the leap.
// Spiders and scorpions follow a plan of seven actions; rats choose each action anew. A mote drifts in
// the air and touches nothing. Only the host (or a single-player game) runs beasts.
#pragma once

#include <cstdint>

#include "creatures/beast_types.h"

// Plan actions of spiders and scorpions.
enum TBeastAction : uint8_t {
    ActionStop = 0,
    ActionTurnLeft = 1,
    ActionTurnRight = 2,
    ActionLeap = 3,
    ActionVeer = 4,
    ActionTurnAway = 5,
};

// One step of one beast, by its kind; nothing for a bad index or a kind outside 0..7.
void BeastThink(int32_t Index);
// A player to leap at (20 to 80 units away on the beast's floor, with a free walk to a standable
// spot), or -1; sets the beast's AttackTime.
int16_t BeastPickTarget(int32_t Index);
// Fills the spider's or scorpion's plan; its actions run from index 6 down to 0.
void MakeBeastPlan(int32_t Index);
// A direction whose next step is standable: the beast's own (reduced into range and stored) when it
// is, else the first standable one from a random start, else the beast's own.
int32_t PickFreeDirection8(int32_t Index);
int32_t PickFreeDirection16(int32_t Index);
// A new mote's drift from its spawn point.
void InitMoteDrift(TBeastRec &Beast);
