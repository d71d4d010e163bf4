// Seven computer players on the largest demo level for 20,000 game steps: nothing breaks, every living
// player stays in the walk space of its floor, nothing is counted twice or beyond what the level holds,
// and no record names a beast, magnet, player or map object the level no longer has. The normal test
// run runs it as it is; tools/soak.sh runs it under the address and undefined-behaviour sanitizers.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/tutorial.h"
#include "core/walk_tests.h"
#include "core/window_layout.h"
#include "creatures/ai_driver.h"
#include "creatures/beasts.h"
#include "creatures/cast_beasts.h"
#include "creatures/spawners.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "frontend/texts.h"
#include "platform/gl.h"
#include "world/flying_objects.h"
#include "world/map_objects.h"
#include "world/world_tables.h"

namespace {

constexpr int SoakSteps = 20000;

// The campaign map with the most cells over all its floors.
std::string LargestMap() {
    std::string best;
    uint64_t most = 0;
    for (int level = 0; level < CampaignLevelCount; ++level) {
        const std::string file = DataPath + BuiltInMapFiles[level] + ".mpk";
        if (!LoadMap(file, false, false, false))
            continue;
        const uint64_t cells = static_cast<uint64_t>(MapWidth) * MapHeight * MapLayerCount;
        if (cells > most)
            most = cells, best = file;
    }
    FreeMap();
    return best;
}

// The first thing found wrong with the level's records, or an empty text.
std::string LevelFault() {
    std::ostringstream fault;
    const int32_t players = PlayerCount;
    // Each map item lies in one place at most: an inventory, an item bag or a container.
    std::set<uint32_t> items;
    const auto place = [&](uint32_t item, const char *where, size_t index) {
        if (item >= MapItemCount)
            fault << where << " " << index << " holds map item " << item << " of " << MapItemCount << "; ";
        else if (!items.insert(item).second)
            fault << "map item " << item << " twice, again in " << where << " " << index << "; ";
    };
    for (int32_t i = 0; i < players; ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        if (p.InventoryCount > InventoryCapacity)
            fault << "player " << i << " carries " << p.InventoryCount << " items; ";
        for (int32_t k = 0; k < std::min<int32_t>(p.InventoryCount, InventoryCapacity); ++k)
            place(p.Inventory[k], "player", static_cast<size_t>(i));
    }
    for (size_t b = 0; b < ItemBags.size(); ++b)
        for (uint16_t item : ItemBags[b].Items)
            place(item, "item bag", b);
    for (int32_t c = 0; c < ContainerCount; ++c) {
        const TContainer &box = Containers[c];
        if (box.KeyCount < 0 || box.KeyCount > ContainerItemCapacity || box.SuckerOwnerCount < 0 ||
            box.SuckerOwnerCount > ContainerItemCapacity) {
            fault << "container " << c << " holds " << box.KeyCount << " keys, " << box.SuckerOwnerCount
                  << " suckers; ";
            continue;
        }
        for (int32_t k = 0; k < box.KeyCount; ++k)
            place(box.Keys[k], "container", static_cast<size_t>(c));
        for (int32_t k = 0; k < box.SuckerOwnerCount; ++k)
            if (box.SuckerOwners[k] >= players)
                fault << "container " << c << " holds a sucker of player " << int(box.SuckerOwners[k])
                      << "; ";
    }
    if (ItemBagCount != ItemBags.size() || MagnetCount != static_cast<int32_t>(Magnets.size()) ||
        TeleportCount != static_cast<int32_t>(Teleports.size()) || BeastCount != Beasts.size())
        fault << "counts off: bags " << ItemBagCount << "/" << ItemBags.size() << ", magnets " << MagnetCount
              << "/" << Magnets.size() << ", teleports " << TeleportCount << "/" << Teleports.size()
              << ", beasts " << BeastCount << "/" << Beasts.size() << "; ";
    for (const TMagnet &m : Magnets)
        if (m.Owner >= players)
            fault << "a magnet of player " << m.Owner << "; ";
    for (const TTeleport &t : Teleports)
        if (t.Owner >= players)
            fault << "a teleport of player " << t.Owner << "; ";
    // Every spawner counts exactly its own live beasts, within its limit; beast ids name one beast each.
    std::vector<int32_t> live(BeastSpawnerCount, 0);
    std::set<uint16_t> ids;
    for (const TBeastRec &b : Beasts) {
        if (b.SpawnerIndex >= 0 && static_cast<uint32_t>(b.SpawnerIndex) < BeastSpawnerCount)
            ++live[static_cast<size_t>(b.SpawnerIndex)];
        if (!ids.insert(b.Id).second)
            fault << "two beasts with id " << b.Id << "; ";
        if (b.TargetPlayer >= players)
            fault << "a beast after player " << b.TargetPlayer << "; ";
    }
    for (uint32_t s = 0; s < BeastSpawnerCount; ++s)
        if (live[s] != BeastSpawners[s].Live || live[s] > BeastSpawners[s].Limit)
            fault << "spawner " << s << " counts " << BeastSpawners[s].Live << " beasts of " << live[s]
                  << ", limit " << BeastSpawners[s].Limit << "; ";
    // Linked lists: every link is answered by the one it names.
    const TFlyingObject *before = nullptr;
    for (const TFlyingObject *o = FlyingObjects; o != nullptr; before = o, o = o->Next)
        if (o->Prev != before || o->Emitter >= EmitterCount)
            fault << "a flying object of launcher " << o->Emitter << " badly linked; ";
    for (int32_t i = 0; i < players; ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        int32_t cast = 0;
        const TCastBeast *previous = nullptr;
        for (const TCastBeast *c = p.CastBeasts; c != nullptr && cast <= MaxCastBeasts;
             previous = c, c = c->Next) {
            ++cast;
            if (c->Prev != previous || c->Owner != i || c->Target >= players)
                fault << "a cast beast of player " << i << " badly linked or aimed; ";
        }
        if (cast > MaxCastBeasts || (p.IsOut && cast > 0))
            fault << "player " << i << (p.IsOut ? ", out," : "") << " has " << cast << " cast beasts; ";
        // The magnet that holds a player is one the level still has, of the owner it names.
        if (p.MagnetIndex != 65535 &&
            (p.MagnetIndex >= Magnets.size() || Magnets[p.MagnetIndex].Owner != p.MagnetOwner))
            fault << "player " << i << " held by magnet " << p.MagnetIndex << " of " << Magnets.size()
                  << "; ";
        for (size_t k = 0;
             k < std::min<size_t>(static_cast<size_t>(std::max<int16_t>(p.AiState.PathCount, 0)),
                                  p.WalkPath.size());
             ++k)
            if (p.WalkPath[k] >= WalkPointCount)
                fault << "player " << i << "'s route names walk point " << p.WalkPath[k] << "; ";
        // A goal names a player, container, door, switch or mana point of the level.
        for (const TAiGoal *g : {&p.AiState.AiGoal, &p.AiState.AiSavedGoal}) {
            int32_t limit = -1;
            switch (g->Mode) {
            case AiModeRefillMana:
                limit = PointOfInterestCount;
                break;
            case AiModeFightBack:
            case AiModeChaseCarrier:
                limit = players;
                break;
            case AiModeContainer:
                limit = ContainerCount;
                break;
            case AiModeUnlockDoor:
                limit = DoorCount;
                break;
            case AiModeSafetySwitch:
            case AiModeTrapSwitch:
                limit = static_cast<int32_t>(SwitchCount);
                break;
            default:
                break;
            }
            if (limit >= 0 && (g->Target < 0 || g->Target >= limit))
                fault << "player " << i << "'s goal " << g->Mode << " names " << g->Target << " of " << limit
                      << "; ";
        }
    }
    return fault.str();
}

TEST(AiSoak, SevenComputerPlayersOnTheLargestLevel) {
    FillGlTableWithNoOps(gl);
    DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
    PakPath = DataPath;
    OpenDataPaks();
    const std::string map = LargestMap();
    ASSERT_FALSE(map.empty());
    // The level starts again whenever a player wins it, so the soak always plays all its steps.
    const auto startLevel = [&map](int round) {
        FreePlayers();
        PlayerCount = 0;
        ASSERT_TRUE(LoadMap(map, true, false, false));
        ASSERT_GT(StartPointCount, 0u);
        LevelOver = 0;
        FrameTicks = 1;
        GameTime = 0;
        RandSeed = 777 + round;
        LocalPlayer1 = 0;
        LocalPlayer2 = -1;
        for (int i = 0; i < MaxPlayers; ++i) {
            const TStartPoint &s = StartPoints[static_cast<uint32_t>(i + round) % StartPointCount];
            ASSERT_TRUE(AddPlayer("Soak", true, i % 3, 1 + i % HeroClassCount, 0,
                                  static_cast<uint8_t>(s.Floor), s.X, s.Y, s.Facing, i == 0, false, false));
        }
    };
    InitWindowLayout();
    TutorialReset();
    NetGame = IsServer = SplitScreen = 0;
    GameConfig = TGameConfig{};
    SetDefaultKeyBindings();
    std::memset(KeyDownTable, 0, sizeof KeyDownTable);
    int round = 0;
    startLevel(round);
    if (HasFatalFailure())
        return;

    for (int step = 1; step <= SoakSteps; ++step) {
        if (LevelOver) {
            startLevel(++round);
            if (HasFatalFailure())
                return;
        }
        GameFrame();
        GameTime += FrameTicks;
        ASSERT_EQ(LevelFault(), "") << "step " << step;
        ASSERT_LE(Beasts.size(), 255u);
        for (int i = 0; i < PlayerCount; ++i) {
            const TPlayerRec &p = PlayerRecords[i];
            if (p.IsOut || p.Teleporting || p.Dying)
                continue;
            ASSERT_TRUE(InWalkSpace(p.X, p.Y, p.Floor)) << "player " << i << " at " << p.X << "," << p.Y
                                                        << " floor " << int(p.Floor) << ", step " << step;
        }
    }

    RecordProperty("rounds", round + 1);
    FreePlayers();
    PlayerCount = 0;
    CloseDataPaks();
    FreeMap();
}

} // namespace
