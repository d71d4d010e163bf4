#include "world/item_bags.h"

// Item bags are not built yet: there are none.
void TickItemBags() {}
void PickUpItemBags() {}
