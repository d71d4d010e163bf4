// The demo data's heroes: the paletted figures of the seven hero classes in every pose the game draws
// (standing, walking, idling, fighting, the class's second action or run, and knocked back) for the 16
// facings, their shadows and their palettes. Each class has a figure and a weapon of its own; a walk
// swings legs and arms, a fight swings the weapon from a wind-up to the blow and back.
#pragma once

#include <cstdint>

struct DemoPakContents;

// The kinds of pose a hero file holds, by the frame ranges the game addresses.
enum class THeroPose { Stand, Walk, Idle, Fight, Cast, Throw, Ring, Run, Hurt };

// Appends the hero files of the seven classes and their palettes to pak "25".
void AddDemoHeroes(DemoPakContents &paks);
