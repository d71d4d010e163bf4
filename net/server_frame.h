// What the host's server frames show each client.
#pragma once

#include <cstdint>

// The beast lies on player A's floor inside A's view widened by 300 units for a snake, 100 for a
// ghost and 30 for any other beast (its y lowered by the ground height there); failing that, the
// same for player B when B is a player. A snake's position is first set to its head.
bool IsBeastInView(int32_t Beast, int32_t PlayerA, int32_t PlayerB);
