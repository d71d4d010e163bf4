// Item bags: the items a dead hero drops.
#pragma once

#include <cstdint>

void TickItemBags();
// A player near an item bag takes its items (once per step).
void PickUpItemBags();
// The bags of the current floor.
void DrawItemBags(uint8_t Alpha);
// The player's carried items fall as an item bag at its place; its inventory becomes empty.
void DropPlayerItems(int32_t Player);
