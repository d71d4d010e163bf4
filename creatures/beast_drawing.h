// Drawing the beasts: the ground pass of the map view (remains, walking beasts, shadows, the snake's
// body, motes and landed cast beasts) and the drawers of the beasts in the air, which the draw list
// reaches by their kinds. Beast is an index into Beasts; every picture is a frame of the "Beasts" set.
//
// All beasts stand on the ground of their floor: a picture is raised by the ground height under the
// beast (and by its own height above the ground while it leaps), as the remains are.
#pragma once

#include <cstdint>

#include "creatures/beast_types.h"

// How a beast picture is lit: by the light at its point, by the dynamic lights (through LightRamp),
// or flat grey or white.
enum class TBeastLight { AtPoint, Dynamic, Flat200, Flat255 };
// Light at the point in worlds 0 and 1, flat grey in world 2, the dynamic lights in world 3.
TBeastLight BeastLightByWorld();
void BeastLightColour(TBeastLight Light, int32_t X, int32_t Y, uint8_t &Red, uint8_t &Green, uint8_t &Blue);

// The ground pass of the current floor.
void DrawBeastsOnGround();
void DrawBeastCorpses();
// A network client's ground pass over the beasts the host sent.
void DrawBeastsOnGroundNet();

void DrawSpider(int32_t Beast);
void DrawScorpion(int32_t Beast);
void DrawRat(int32_t Beast);
void DrawBat(int32_t Beast);
// A frog of the current floor. GroundPass false: the body of a frog jumping on land (a draw-list node);
// GroundPass true: its shadow then, or the frog itself while it sits or swims.
void DrawFrog(int32_t Beast, bool GroundPass);
// The host's ghost: its corners wobble; a turn at the start of a flight cross-fades two directions.
void DrawGhost(int32_t Beast);
// A client's ghost: the two frames and the cross-fade the host sent.
void DrawGhostNet(int32_t Beast);
// The snake's body: one textured strip from the head backwards along the ring of segments.
void DrawSnake(int32_t Beast);
// A mote: a small white square at its drifting point, raised by its drifting height.
void DrawMote(const TMoteDrift &Drift);
