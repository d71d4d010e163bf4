// What the host's server frames show each client.
#pragma once

#include <cstdint>
#include <vector>

#include "creatures/beast_net.h"

// The beast lies on player A's floor inside A's view widened by 300 units for a snake, 100 for a
// ghost and 30 for any other beast (its y lowered by the ground height there); failing that, the
// same for player B when B is a player. A snake's position is first set to its head.
bool IsBeastInView(int32_t Beast, int32_t PlayerA, int32_t PlayerB);

// The beasts of one server frame: plain beasts, ghosts and snakes, in this order.
struct TBeastFrameEntries {
    std::vector<TBeastNetEntry> Beasts;
    std::vector<TGhostNetEntry> Ghosts;
    std::vector<TSnakeNetEntry> Snakes;
};
// Host: the entries of the beasts a client's players A and B (-1 none) can see. Motes are never sent.
void WriteBeastEntries(int32_t PlayerA, int32_t PlayerB, TBeastFrameEntries &Entries);
// Client: rebuilds its beast list from a frame's entries.
void ApplyBeastEntries(const TBeastFrameEntries &Entries);
