/*
 * Checks the life of item bags on the map: dropped when a player falls, picked up by players in
 * reach, animated by phase, and rebuilt on a client from a host's packed list. The fixture builds
 * on a map with players and empties the global bag list around each test. Tests place players and
 * bags first, call one of the world functions, then read the globals ItemBags and ItemBagCount and
 * the player records. The vector and its separate count must agree, so the helpers here change
 * both.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/packed_position.h"
#include "tests/world/players_on_map.h"
#include "world/item_bags.h"
#include "world/map_objects.h"

namespace {

// Holds the bag helpers. Players come from the base fixture, whose SetUp runs first.
class ItemBagsTest : public PlayersOnMap {
protected:
    void SetUp() override {
        PlayersOnMap::SetUp();
        ItemBags.clear();
        ItemBagCount = 0;
    }
    void TearDown() override {
        PlayersOnMap::TearDown();
        ItemBags.clear();
        ItemBagCount = 0;
    }
    // Appends without checking InventoryCapacity, so callers must leave enough room.
    static void Carry(TPlayerRec &p, std::initializer_list<uint16_t> items) {
        for (uint16_t item : items)
            p.Inventory[p.InventoryCount++] = item;
    }
    // Copies only the first InventoryCount slots; whatever lies in the slots behind them does not
    // affect a comparison.
    static std::vector<uint16_t> Inventory(const TPlayerRec &p) {
        return {p.Inventory, p.Inventory + p.InventoryCount};
    }
    // A bag at (x, y) holding the items.
    static void AddBag(int32_t x, int32_t y, std::vector<uint16_t> items, int32_t floor = 0) {
        TItemBag bag;
        bag.Floor = floor;
        bag.X = x;
        bag.Y = y;
        // The size is read before the move on the next line empties the vector.
        bag.ItemCount = static_cast<uint16_t>(items.size());
        bag.Items = std::move(items);
        ItemBags.push_back(bag);
        ItemBagCount = static_cast<uint16_t>(ItemBags.size());
    }
};

// Packs each {floor, x, y} as one floor byte followed by the packed position, with x and y
// narrowed to 16 bits. The number of bags is not part of the bytes; it is passed separately, which
// lets a test make the two disagree.
std::vector<uint8_t> BagList(std::initializer_list<std::array<int32_t, 3>> bags) {
    std::vector<uint8_t> bytes;
    for (const auto &b : bags) {
        PackedPosition packed{};
        PackPosition(static_cast<int16_t>(b[1]), static_cast<int16_t>(b[2]), packed);
        bytes.push_back(static_cast<uint8_t>(b[0]));
        bytes.insert(bytes.end(), packed.begin(), packed.end());
    }
    return bytes;
}

} // namespace

TEST_F(ItemBagsTest, ADeadHerosItemsFallAsOneBagWhereItDied) {
    TPlayerRec &hero = AddPlayer(600, 700, 1);
    Carry(hero, {4, 100, 2});
    // The argument is an index into the player records; the first player added has index 0.
    DropPlayerItems(0);
    ASSERT_EQ(ItemBagCount, 1);
    const TItemBag &bag = ItemBags[0];
    EXPECT_EQ(bag.Floor, 1);
    EXPECT_EQ(bag.X, 600);
    EXPECT_EQ(bag.Y, 700);
    EXPECT_EQ(bag.Items, (std::vector<uint16_t>{4, 100, 2}));
    EXPECT_EQ(bag.ItemCount, 3);
    EXPECT_EQ(bag.Owner, 0);
    EXPECT_EQ(bag.Phase, 0);
    EXPECT_EQ(hero.InventoryCount, 0);
    // Empty-handed: no bag. A second death at the same place: a second bag.
    DropPlayerItems(0);
    EXPECT_EQ(ItemBagCount, 1);
    Carry(hero, {7});
    DropPlayerItems(0);
    EXPECT_EQ(ItemBagCount, 2);
    // Indexes outside the player records are ignored and add no bag.
    DropPlayerItems(-1);
    DropPlayerItems(40);
    EXPECT_EQ(ItemBagCount, 2);
}

TEST_F(ItemBagsTest, OnlyComputerPlayersOfTheGameThatSeeTheFallRememberIt) {
    TPlayerRec &victim = AddPlayer(1000, 1000);
    AddPlayer(1300, 1000).IsComputer = 1;    // sees it
    AddPlayer(2000, 1000).IsComputer = 1;    // too far off
    AddPlayer(1000, 1000);                   // a human who sees it
    AddPlayer(1000, 1000, 1).IsComputer = 1; // on another floor
    // A stale record past the players of the game.
    PlayerRecords[5] = PlayerRecords[1];
    Carry(victim, {1});
    DropPlayerItems(0);
    ASSERT_EQ(ItemBagCount, 1);
    // Indexed by player. Only player 1 qualifies, a computer 300 units away on the same floor; the
    // copy of it in slot 5 would qualify too if the loop ran past the five players added.
    const uint8_t expected[7] = {0, 1, 0, 0, 0, 0, 0};
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(ItemBags[0].SeenBy[s], expected[s]) << s;
}

TEST_F(ItemBagsTest, ABagIsTakenWholeWithinReachByAPlayerInPlay) {
    struct Case {
        int32_t dx, dy;
        uint8_t floor;
        bool out, teleporting;
        bool taken;
    };
    // Reach is a straight-line distance of 20, inclusive: (16, -12) gives 256 + 144 = 400 = 20²
    // and is taken, while (20, 1) gives 401 and is not. The last three cases stand right on the
    // bag, so only the floor or the player's state can stop them.
    const Case cases[] = {
        {20, 0, 0, false, false, true}, {16, -12, 0, false, false, true}, {20, 1, 0, false, false, false},
        {0, 0, 1, false, false, false}, {0, 0, 0, true, false, false},    {0, 0, 0, false, true, false},
    };
    for (const Case &c : cases) {
        // Each case needs a fresh start, since a bag left by a refused case would spoil the next
        // count.
        SetUp();
        TPlayerRec &p = AddPlayer(300 + c.dx, 300 + c.dy, c.floor);
        p.IsOut = c.out;
        p.Teleporting = c.teleporting;
        Carry(p, {9});
        AddBag(300, 300, {5, 101, 6});
        PickUpItemBags();
        EXPECT_EQ(ItemBagCount, c.taken ? 0 : 1) << c.dx << "," << c.dy;
        const std::vector<uint16_t> expected =
            c.taken ? std::vector<uint16_t>{9, 5, 101, 6} : std::vector<uint16_t>{9};
        EXPECT_EQ(Inventory(p), expected) << c.dx << "," << c.dy;
        // Only the three items from the bag count as flights, not the 9 already carried.
        EXPECT_EQ(p.ItemFlightCount, c.taken ? 3 : 0) << "each item flies to the panel";
    }
}

TEST_F(ItemBagsTest, BagsUnderfootAreTakenInOrderAndAFullInventoryLeavesTheRest) {
    TPlayerRec &p = AddPlayer(300, 300);
    AddBag(305, 300, {1, 2});
    AddBag(900, 900, {8});
    AddBag(300, 310, {3});
    PickUpItemBags();
    EXPECT_EQ(Inventory(p), (std::vector<uint16_t>{1, 2, 3}));
    ASSERT_EQ(ItemBagCount, 1);
    EXPECT_EQ(ItemBags[0].X, 900);
    // Room for two items only: the third waits in the bag, nothing is lost.
    p.InventoryCount = InventoryCapacity - 2;
    AddBag(300, 300, {10, 11, 12});
    PickUpItemBags();
    EXPECT_EQ(p.InventoryCount, InventoryCapacity);
    EXPECT_EQ(p.Inventory[InventoryCapacity - 1], 11);
    ASSERT_EQ(ItemBagCount, 2);
    // The far bag is still at index 0, so the partly emptied one is at index 1.
    EXPECT_EQ(ItemBags[1].Items, std::vector<uint16_t>{12});
    EXPECT_EQ(ItemBags[1].ItemCount, 1);
}

TEST_F(ItemBagsTest, BagsPulseOverFiftySteps) {
    AddBag(0, 0, {1});
    ItemBags[0].Phase = 48;
    FrameTicks = 3;
    TickItemBags();
    // The phase wraps at 50: 48 + 3 = 51 becomes 1.
    EXPECT_EQ(ItemBags[0].Phase, 1);
    FrameTicks = 120;
    TickItemBags();
    // A long frame can pass several cycles: 1 + 120 = 121 becomes 21, which subtracting 50 once
    // would not give.
    EXPECT_EQ(ItemBags[0].Phase, 21);
}

TEST_F(ItemBagsTest, AClientsBagListFollowsTheHostsAndRefusesWhatDoesNotFit) {
    NetGame = 1;
    DropPlayerItemsNet(2, BagList({{0, 100, 200}, {1, 300, 400}}));
    ASSERT_EQ(ItemBagCount, 2);
    ItemBags[1].Phase = 17;
    // The second bag stays and keeps its phase; the first was taken; a new one starts at phase 0.
    DropPlayerItemsNet(2, BagList({{1, 300, 400}, {0, 500, 50}}));
    ASSERT_EQ(ItemBagCount, 2);
    EXPECT_EQ(ItemBags[0].Phase, 17);
    EXPECT_EQ(ItemBags[1].X, 500);
    EXPECT_EQ(ItemBags[1].Y, 50);
    EXPECT_EQ(ItemBags[1].Phase, 0);
    // The list carries only floors and positions, so a client's bag has no items.
    EXPECT_TRUE(ItemBags[1].Items.empty());
    struct Case {
        uint16_t count;
        std::vector<uint8_t> entries;
        const char *what;
    };
    std::vector<uint8_t> cut = BagList({{0, 1, 1}, {0, 2, 2}});
    // One byte short, so the second entry is incomplete.
    cut.pop_back();
    const Case refused[] = {
        {2, cut, "a count past the entries"},
        {3, BagList({{0, 1, 1}, {0, 2, 2}}), "a count past the entries"},
        {1, BagList({{2, 1, 1}}), "a floor the map does not have"},
    };
    for (const Case &c : refused) {
        DropPlayerItemsNet(c.count, c.entries);
        EXPECT_EQ(ItemBagCount, 2) << c.what;
        // The count alone could not reveal a list of two wrongly accepted; the kept phase 17 shows
        // that the old bags stayed.
        EXPECT_EQ(ItemBags[0].Phase, 17) << c.what;
    }
    // Two bags on one point (two deaths there): each entry at that point continues the first of them.
    DropPlayerItemsNet(2, BagList({{0, 700, 700}, {0, 700, 700}}));
    ItemBags[0].Phase = 5;
    ItemBags[1].Phase = 9;
    // Both floor 0 entries take phase 5 from the first old bag, and the 9 of the second is
    // dropped.
    DropPlayerItemsNet(3, BagList({{0, 700, 700}, {1, 700, 700}, {0, 700, 700}}));
    ASSERT_EQ(ItemBagCount, 3);
    EXPECT_EQ(ItemBags[0].Phase, 5);
    EXPECT_EQ(ItemBags[1].Phase, 0) << "another floor";
    EXPECT_EQ(ItemBags[2].Phase, 5);
    // A count of zero with no bytes is a valid list and clears the bags, unlike the refused ones
    // above.
    DropPlayerItemsNet(0, {});
    EXPECT_EQ(ItemBagCount, 0);
}

TEST_F(ItemBagsTest, TheTutorialsBagsHoldOneItemEach) {
    AddPlayer(640, 480, 1);
    // Bag 1 has a fixed place on floor 0, whereas bag 2 appears at the player's x and floor.
    AddTutorialItemBag(1);
    AddTutorialItemBag(2);
    ASSERT_EQ(ItemBagCount, 2);
    EXPECT_EQ(ItemBags[0].Items, std::vector<uint16_t>{2});
    EXPECT_EQ(ItemBags[0].X, 1849);
    EXPECT_EQ(ItemBags[0].Y, 844);
    EXPECT_EQ(ItemBags[0].Floor, 0);
    EXPECT_EQ(ItemBags[1].Items, std::vector<uint16_t>{3});
    EXPECT_EQ(ItemBags[1].X, 640);
    EXPECT_EQ(ItemBags[1].Floor, 1);
}
