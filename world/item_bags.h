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
// The tutorial's bags: Kind 1 holds map item 2 on floor 0 at (1849, 844); any other kind map item 3 at
// player 0's floor and position.
void AddTutorialItemBag(int32_t Kind);
