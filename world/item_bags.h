// Item bags: the items a dead hero drops. Any player who walks within reach of a bag takes all its items;
// each flies from the bag to the inventory. Clients know the host's bags by their positions only.
#pragma once

#include <cstdint>
#include <span>

constexpr float ItemBagReach = 20.0f;
constexpr size_t ItemBagEntrySize = 4; // a floor byte and a packed position

// Once per tick on every computer: the bags' animation.
void TickItemBags();
// Once per step on a host: players take the bags within reach.
void PickUpItemBags();
// The bags of the current floor.
void DrawItemBags(uint8_t Alpha);
// The player's carried items fall as an item bag at its place; its inventory becomes empty.
void DropPlayerItems(int32_t Player);
// The tutorial's bags: Kind 1 holds map item 2 on floor 0 at (1849, 844); any other kind map item 3 at
// player 0's floor and position.
void AddTutorialItemBag(int32_t Kind);
// A client's bag list from the host: Count entries of a floor byte and a packed position. Bags that stay
// keep their animation. A list shorter than Count entries, or an entry off the map, is refused whole.
void DropPlayerItemsNet(uint16_t Count, std::span<const uint8_t> Entries);
