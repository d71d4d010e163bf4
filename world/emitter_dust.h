// The forest's fire jets blow dust instead of flames: a 5 x 5 mesh of a fixed shape per direction,
// textured with the effects' dust frame scrolling along it, grows from the nozzle and then dissolves
// from the nozzle outward.
#pragma once

#include <cstdint>

// One mesh point: X, Y in a 512 x 512 box whose centre (256, 256) is the emitter's point.
struct TDustMeshPoint {
    int16_t X = 0, Y = 0;
    float U = 0.0f, V = 0.0f;
};

// Rows 0..4 run across the puff (0 and 4 its edges), columns 0..4 along it from the nozzle.
using TDustMesh = TDustMeshPoint[5][5];
extern TDustMesh DustMeshDown;  // kind 60
extern TDustMesh DustMeshRight; // kind 61
extern TDustMesh DustMeshLeft;  // kind 62

// Once at start-up, after the ease table.
void BuildDustMeshes();
// The alpha of a mesh vertex in column Column and row Row of a puff with BurnTime steps left.
uint8_t DustAlpha(int32_t Column, int32_t Row, int16_t BurnTime);
// One puff of a burning forest jet at the map point (X, Y) (the nozzle's); other kinds draw nothing.
void DrawEmitterDust(int16_t X, int16_t Y, uint8_t Kind, int16_t BurnTime);
