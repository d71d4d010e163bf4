// The forest world's gates: two trees that lean toward each other and close the way between them, and
// stand upright while the gate is open. Gate i is door i of the door machine.
#pragma once

#include <cstdint>

struct TFrameRec;
struct TPlacedFrame;

// At level set-up of a forest map: turns every gate into a door (its point the gate's middle, its
// blocking band 30 units thick along the gate line, its box over both trees) and marks the gate's two
// tree frames (kind 502) for DrawForestGateTree.
void BindForestGates();
// A gate's tree at view point (X, Y): the trunk's foot upright, the rest bent toward the other tree by
// how far its door is closed, the crown still swaying.
void DrawForestGateTree(const TFrameRec *Frame, int32_t X, int32_t Y, int16_t Scale,
                        const TPlacedFrame *Placed);

// The angle in degrees by which a tree standing at A bends to reach the tree at B when its door is
// fully closed; positive leans right. Top, Left, Right and Bottom are the tree's box about its point.
float ForestGateLean(int32_t AX, int32_t AY, int32_t BX, int32_t BY, float Left, float Top, float Right,
                     float Bottom);
