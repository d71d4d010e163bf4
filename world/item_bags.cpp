#include "world/item_bags.h"

#include <algorithm>

#include "core/players.h"
#include "data/map_data.h"
#include "world/floors.h"
#include "world/map_objects.h"

// Item bags are not built yet: a dead hero's bag lies where it fell, and nobody picks it up.
void TickItemBags() {}
void PickUpItemBags() {}

// Item bags are not drawn yet.
void DrawItemBags(uint8_t) {}

void DropPlayerItems(int32_t Player) {
    if (Player < 0 || Player >= PlayerRecordCapacity)
        return;
    TPlayerRec &p = PlayerRecords[Player];
    const int count = std::min<int>(p.InventoryCount, InventoryCapacity);
    if (count < 1)
        return;
    TItemBag bag;
    bag.Floor = p.Floor;
    bag.X = p.X;
    bag.Y = p.Y;
    bag.Height = MapHasHeights ? GetFloorHeight(p.Floor, p.X, p.Y) : 0;
    bag.Items.assign(p.Inventory, p.Inventory + count);
    bag.ItemCount = static_cast<uint16_t>(count);
    bag.Owner = static_cast<uint16_t>(Player);
    ItemBags.push_back(std::move(bag));
    ItemBagCount = static_cast<uint16_t>(std::min<size_t>(ItemBags.size(), UINT16_MAX));
    p.InventoryCount = 0;
}
// The tutorial's bags wait for the item bags themselves.
void AddTutorialItemBag(int32_t) {}
