// Item bags: the items a dead hero drops.
#pragma once

#include <cstdint>

void TickItemBags();
// A player near an item bag takes its items (once per step).
void PickUpItemBags();
// The bags of the current floor.
void DrawItemBags(uint8_t Alpha);
