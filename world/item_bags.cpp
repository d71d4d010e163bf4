#include "world/item_bags.h"

// Item bags are not built yet: there are none.
void TickItemBags() {}
void PickUpItemBags() {}

// Item bags are not drawn yet.
void DrawItemBags(uint8_t) {}
void AddTutorialItemBag(int32_t) {}
