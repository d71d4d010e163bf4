// The forest world's gates: two trees that close the way between them.
#pragma once

#include <cstdint>

struct TFrameRec;
struct TPlacedFrame;

// At level set-up of a forest map: turns every gate into a door bound to its two tree frames.
void BindForestGates();
// A gate's tree: upright at its foot, bent toward the other tree as the gate closes.
void DrawForestGateTree(const TFrameRec *Frame, int32_t X, int32_t Y, int16_t Scale, const TPlacedFrame *Placed);
