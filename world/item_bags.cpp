/*
 * Holds the dropped items in the shared list ItemBags, whose size ItemBagCount must match after
 * every change. Bags enter when a player's inventory falls or the tutorial places one, and leave
 * when a player within reach takes the last item. On a host, a player's drop and an emptied bag
 * queue a refresh; a client replaces its whole list from the entries it receives. The tick
 * advances a phase that drawing turns into a pulse of the bag's size.
 */
#include "world/item_bags.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/use_targets.h"
#include "core/window_layout.h"
#include "creatures/ai_queries.h"
#include "creatures/ai_reactions.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "net/event_queues.h"
#include "net/packed_position.h"
#include "render/map_sprites.h"
#include "world/floors.h"
#include "world/map_objects.h"
#include "world/world_tables.h"

namespace {

constexpr int32_t SiteDropPlayerItems = 2770, SitePickUpItemBags = 2771, SiteTickItemBags = 2772,
                  SiteDrawItemBags = 2773, SiteDropPlayerItemsNet = 2774, SiteAddTutorialItemBag = 2775;
constexpr uint16_t BagPhaseSteps = 50;
constexpr int32_t BagFrame = 26;
constexpr int32_t BagBrightness = 80;

int32_t BagHeight(int32_t floor, int32_t x, int32_t y) {
    return MapHasHeights ? GetFloorHeight(floor, x, y) : 0;
}

void AppendBag(TItemBag &&bag) {
    // ItemBagCount has 16 bits, so the list stops at 65,535 bags and a further one is discarded.
    if (ItemBags.size() >= UINT16_MAX)
        return;
    ItemBags.push_back(std::move(bag));
    ItemBagCount = static_cast<uint16_t>(ItemBags.size());
}

bool OnNetworkHost() {
    return NetGame && IsServer;
}

// A bag's floor and point as one key.
uint64_t BagPoint(int32_t floor, int32_t x, int32_t y) {
    // Each part is cut to its own unsigned width before the shift, so the sign bits of a negative
    // coordinate cannot spill into the parts above. Floor 1, x -1, y 2 gives 0x1FFFF0002.
    return static_cast<uint64_t>(static_cast<uint8_t>(floor)) << 32 |
           static_cast<uint64_t>(static_cast<uint16_t>(x)) << 16 | static_cast<uint16_t>(y);
}

// Gives the bag's items to the player, each flying from the bag; what the inventory cannot hold stays in
// the bag. True when the bag is empty.
bool EmptyBagInto(int32_t player, const TPlayerRec &p, TItemBag &bag) {
    int32_t sx = 0, sy = 0;
    PlayerScreenPoint(p, bag.X, bag.Y - bag.Height, sx, sy);
    const size_t count = ItemsInBag(bag);
    size_t given = 0;
    // Stops at the first item GiveItem refuses, so the items given are always the front of the
    // list and one erase removes them. With five items and room for two, items 0 and 1 go and
    // ItemCount becomes 3.
    while (given < count && GiveItem(bag.Items[given], player, sx, sy))
        ++given;
    bag.Items.erase(bag.Items.begin(), bag.Items.begin() + static_cast<std::ptrdiff_t>(given));
    bag.ItemCount = static_cast<uint16_t>(count - given);
    return bag.ItemCount == 0;
}

} // namespace

void DropPlayerItems(int32_t Player) {
    SetErrSite(SiteDropPlayerItems);
    TPlayerRec *pp = PlayerRecordAt(Player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    const int count = ItemsCarried(p);
    if (count < 1)
        return;
    TItemBag bag;
    bag.Floor = p.Floor;
    bag.X = p.X;
    bag.Y = p.Y;
    bag.Height = BagHeight(p.Floor, p.X, p.Y);
    bag.Items.assign(p.Inventory, p.Inventory + count);
    bag.ItemCount = static_cast<uint16_t>(count);
    bag.Owner = static_cast<uint16_t>(Player);
    // Only the players the game has can have seen it fall.
    const int32_t players = std::min<int32_t>(PlayersInGame(), PlayerSlotCount);
    for (int32_t s = 0; s < players; ++s)
        bag.SeenBy[s] =
            PlayerRecords[s].IsComputer && HitsPlayerBox(s, bag.Floor, bag.X, bag.Y, bag.Height, 0);
    // The items were copied into the bag above, so clearing the count is all that is needed here;
    // the slots keep their old values.
    p.InventoryCount = 0;
    AppendBag(std::move(bag));
    if (OnNetworkHost())
        QueueItemBagsRefresh();
}

void AddTutorialItemBag(int32_t Kind) {
    SetErrSite(SiteAddTutorialItemBag);
    TItemBag bag;
    if (Kind == 1) {
        bag.Floor = 0;
        bag.X = 1849;
        bag.Y = 844;
        bag.Items = {2};
    } else {
        const TPlayerRec *p = PlayerRecordAt(0);
        if (p == nullptr)
            return;
        bag.Floor = p->Floor;
        bag.X = p->X;
        bag.Y = p->Y;
        bag.Items = {3};
    }
    // Neither kind sets Height or Owner, so both keep the defaults of TItemBag.
    bag.ItemCount = 1;
    AppendBag(std::move(bag));
}

void PickUpItemBags() {
    SetErrSite(SitePickUpItemBags);
    const int32_t players = PlayersInGame();
    for (int32_t pi = 0; pi < players; ++pi) {
        const TPlayerRec &p = PlayerRecords[pi];
        if (p.IsOut || p.Teleporting)
            continue;
        // The index moves on only past a bag that stays. After an erase the next bag slides into
        // the same index and must be tested there.
        for (size_t b = 0; b < ItemBags.size();) {
            TItemBag &bag = ItemBags[b];
            const double dx = p.X - bag.X, dy = p.Y - bag.Y;
            // The reach is inclusive: a bag 12 across and 16 down is exactly 20 away and is taken.
            if (bag.Floor != p.Floor || std::sqrt(dx * dx + dy * dy) > ItemBagReach) {
                ++b;
                continue;
            }
            const TItemBag taken = bag;
            const bool emptied = EmptyBagInto(pi, p, bag);
            // The AI is told even if the inventory was full and nothing moved, and again on each
            // step the player stays within reach of the remaining bag.
            AiDropPointGoal(taken.X, taken.Y, taken.Floor);
            AiOnKeysTaken(pi, taken.X, taken.Y, taken.Floor, taken.Owner);
            if (!emptied) {
                ++b; // the inventory is full: the rest waits in the bag
                continue;
            }
            ItemBags.erase(ItemBags.begin() + static_cast<std::ptrdiff_t>(b));
            ItemBagCount = static_cast<uint16_t>(ItemBags.size());
            // Clients know only where bags lie, so a refresh is queued when a bag disappears but
            // not when it is merely partly emptied.
            if (OnNetworkHost())
                QueueItemBagsRefresh();
        }
    }
}

void TickItemBags() {
    SetErrSite(SiteTickItemBags);
    // Negative ticks count as zero, and the phase wraps within 0..49.
    for (TItemBag &bag : ItemBags)
        bag.Phase = static_cast<uint16_t>((bag.Phase + std::max<int32_t>(FrameTicks, 0)) % BagPhaseSteps);
}

void DrawItemBags(uint8_t Alpha) {
    SetErrSite(SiteDrawItemBags);
    const TFrameRec *frame = GetFrame(SetMapKeys, BagFrame);
    for (const TItemBag &bag : ItemBags) {
        if (bag.Floor != CurrentFloor)
            continue;
        uint8_t r = 255, g = 255, b = 255;
        GetObjectLight(CurrentFloor, bag.X, bag.Y, 0, r, g, b, BagBrightness);
        // Folds the phase into a rise and fall: phase 10 gives 20, and phase 40 gives 80, folded
        // back to 20, so both draw at the same size.
        int32_t q = bag.Phase * 100 / BagPhaseSteps;
        if (q > 50)
            q = 100 - q;
        q = std::clamp(q, 0, 50);
        // With q held to 0..50 the table index stays within 0..255; q 20 reads entry 102. The
        // eased value, times 50, is added to the base scale of 255.
        const int32_t scale = static_cast<int32_t>(EaseTable[q * 255 / 50] * 50) + 255;
        DrawSpriteScaledColorAlpha(frame, static_cast<int16_t>(bag.X - ViewX),
                                   static_cast<int16_t>(bag.Y - bag.Height - ViewY),
                                   static_cast<int16_t>(scale), r, g, b, Alpha);
    }
}

void DropPlayerItemsNet(uint16_t Count, std::span<const uint8_t> Entries) {
    SetErrSite(SiteDropPlayerItemsNet);
    // This one length check keeps every entry read in the loop below inside the span.
    if (Entries.size() < static_cast<size_t>(Count) * ItemBagEntrySize)
        return;
    // The first bag of the current list at each point, found at once for every entry (a refresh can
    // carry 65,535 bags).
    std::unordered_map<uint64_t, size_t> firstAt;
    firstAt.reserve(ItemBags.size());
    for (size_t k = 0; k < ItemBags.size(); ++k) {
        const TItemBag &b = ItemBags[k];
        // A bag whose values do not fit the key is left out, because cutting them would make it
        // match a different point: X 65537 would pass for 1. With several bags at one point,
        // try_emplace keeps the first.
        if (b.Floor >= 0 && b.Floor <= UINT8_MAX && b.X >= INT16_MIN && b.X <= INT16_MAX &&
            b.Y >= INT16_MIN && b.Y <= INT16_MAX)
            firstAt.try_emplace(BagPoint(b.Floor, b.X, b.Y), k);
    }
    // The new list is built aside: the old one is still read for matches, and a bad floor can
    // return early with the current list untouched.
    std::vector<TItemBag> bags;
    bags.reserve(Count);
    for (uint16_t i = 0; i < Count; ++i) {
        const uint8_t *e = Entries.data() + static_cast<size_t>(i) * ItemBagEntrySize;
        if (e[0] >= MapLayerCount)
            return;
        int16_t x = 0, y = 0;
        UnpackPosition(PackedPosition{e[1], e[2], e[3]}, x, y);
        if (const auto same = firstAt.find(BagPoint(e[0], x, y)); same != firstAt.end()) {
            // Copied rather than moved, since two entries at the same point both find this same
            // bag.
            bags.push_back(ItemBags[same->second]);
            continue;
        }
        // A bag new to the client gets its place and height but no items, and its animation starts
        // from the default phase.
        TItemBag bag;
        bag.Floor = e[0];
        bag.X = x;
        bag.Y = y;
        bag.Height = BagHeight(bag.Floor, x, y);
        bags.push_back(std::move(bag));
    }
    ItemBags = std::move(bags);
    ItemBagCount = static_cast<uint16_t>(ItemBags.size());
}
