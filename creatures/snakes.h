// Snakes slide over the ground of floor 0 along walk paths, in a chain of circular arcs; the body
// follows the head as a ring of segments. A player who treads on a snake's body is hunted along a path
// at high speed and bitten at its end; the snake then slithers off with a burst of speed.
#pragma once

#include <cstdint>

#include "creatures/beast_types.h"

// A new snake's body: a random body picture, every segment at the spawn point.
void MakeSnakeBody(TBeastRec &Beast);
// The body picture's height sets the body's half width and the snake's reach.
void SetSnakeBodyFrame(TSnakeBody &Body, uint8_t Frame);
// One game step of a snake: one step of the head, up to 21 while it hunts, more during a burst.
void SnakeThink(int32_t Index);
// One step of the head along its arc; a new segment every SegmentSteps steps.
void SnakeStep(TBeastRec &Beast);
// Plans the next arc from the head to the next waypoint of its path (a new destination when the goal
// is within reach, and the bite that ends a hunt). False when there is nowhere to go.
bool PlanSnakeArc(TBeastRec &Beast);
// The first point where the remaining path leaves the circle of twice the reach around the head; the
// path is shortened to start there. False when the whole path lies within the circle.
bool SnakeNextWaypoint(TSnakeBody &Snake, int32_t &X, int32_t &Y);
// A path from the head to a random walk point (up to 10 tries); false when none is found or the map
// has no walk points.
bool SnakePickDestination(TSnakeBody &Snake);
// The player can be hunted: a path to him leaves the circle of twice the reach around the head.
bool SnakeCanReach(const TSnakeBody &Snake, int32_t Player);
// The smaller angle between two headings in degrees, 0..180.
int32_t AngleDistance(int32_t A, int32_t B);
// A footstep of the player at (X, Y), out of water: in the forest, the snake trodden on hunts him.
void AlertSnakes(int32_t Player, int32_t X, int32_t Y);
