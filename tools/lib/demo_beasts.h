// The demo data's "Beasts" set: spiders, scorpions, snake skins, the mote, rats, ghosts, bats, frogs
// and the remains of each, drawn procedurally around the anchor (the beast's point on the ground).
#pragma once

#include "tools/lib/graphics_writers.h"

// Frames 0..278: 0..39 spider (8 x direction column + step), 40..79 scorpion, 80..92 snake skins,
// 93 mote, 94..125 rat (2 x 16-way direction + step), 126..133 rat remains, 134..173 ghost
// (5 x direction + phase), 174..181 spider remains, 182..189 scorpion remains, 190 bat at rest,
// 191..222 bat flying (4 x direction + wing beat), 223..230 unused, 231..270 frog (8 x direction
// column + jump phase), 271..278 frog remains.
constexpr int DemoBeastFrameCount = 279;

TFc3FrameData DemoBeastFrame(int index);

class MapBuilder;
// The flying, swimming and sliding beasts of a demo level: bats between beast points and frogs by
// the pond in the caves (world 1); ghosts and snakes in the forest (world 2).
void AddDemoCaveAndForestBeasts(MapBuilder &Builder, unsigned World, int Width, int Height);
