// The forest world's gates: two trees that close the way between them.
#pragma once

// At level set-up of a forest map: turns every gate into a door bound to its two tree frames.
void BindForestGates();
