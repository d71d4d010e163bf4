// libFuzzer target over a client's handling of its host's messages, applied to the demo data's
// tutorial level loaded once (with its graphics, on GL calls that do nothing) from the level data the
// seed writer leaves beside the seeds.
// The first byte sets the client up (bit 0 a second local player, bit 1 an Internet client, bit 2
// split screen); the rest is the message. Whatever it holds, every player stays on a floor of the map
// and every list the frame fills stays within its table.
#include <cstdint>
#include <string>

#include "core/fights.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/window_layout.h"
#include "creatures/beast_net.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "net/chat.h"
#include "net/client_frame.h"
#include "net/event_queues.h"
#include "net/network.h"
#include "platform/files.h"
#include "platform/gl.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/lib/fuzz_seeds.h"
#include "world/hero_item_rules.h"
#include "world/item_bags.h"
#include "world/map_objects.h"
#include "world/pickups.h"

namespace {

// The level data the seed writer put beside this target's seeds, else data made here.
std::string LevelData(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        while (!arg.empty() && arg.back() == '/')
            arg.pop_back();
        const size_t slash = arg.rfind('/');
        const std::string name = slash == std::string::npos ? arg : arg.substr(slash + 1);
        const std::string level =
            (slash == std::string::npos ? std::string() : arg.substr(0, slash + 1)) + FuzzLevelFolder;
        if (name == "client_frame" && DirExists(level))
            return level;
    }
    const std::string data = FuzzFolder() + "data";
    FUZZ_CHECK(WriteFuzzLevelData(data));
    return data;
}

bool PrepareLevel(int argc, char **argv) {
    FillGlTableWithNoOps(gl);
    InitWindowLayout();
    DataPath = LevelData(argc, argv) + "/";
    PakPath = DataPath;
    OpenDataPaks();
    // The tutorial: three floors with traps, emitters, doors, containers and switches.
    return LoadMap("tutorial", true, false, false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    FUZZ_CHECK(PrepareLevel(*argc, *argv));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    NetGame = 1;
    IsServer = 0;
    InMenu = 0;
    LevelOver = 0;
    InternetClient = (data[0] >> 1) & 1;
    SplitScreen = (data[0] >> 2) & 1;
    PlayerCount = 4;
    for (int p = 0; p < PlayerCount; ++p) {
        TPlayerRec &r = PlayerRecords[p];
        r.Index = static_cast<uint16_t>(p);
        r.HeroClass = static_cast<uint8_t>(1 + p * 2);
        r.Floor = 0;
        r.ViewSize[0] = 800;
        r.ViewSize[1] = 600;
    }
    LocalPlayer1 = 1;
    LocalPlayer2 = (data[0] & 1) ? 2 : -1;
    GameTime = 0;
    ResetClientFrameState();
    std::fill(std::begin(EventSerials), std::end(EventSerials), uint8_t{0});

    // The hero items of earlier inputs go: each input starts from the level's own objects.
    Bombs.clear();
    ClientHandleMessage(data + 1, size - 1);

    for (int p = 0; p < PlayerCount; ++p) {
        FUZZ_CHECK(PlayerRecords[p].Floor < MapLayerCount);
        FUZZ_CHECK(PlayerRecords[p].InventoryCount <= InventoryCapacity);
        for (int i = 0; i < PlayerRecords[p].InventoryCount; ++i)
            FUZZ_CHECK(PlayerRecords[p].Inventory[i] < MapItemCount);
    }
    FUZZ_CHECK(Beasts.size() <= BeastCapacity);
    FUZZ_CHECK(MessageLineCount <= MessageLineCapacity);
    FUZZ_CHECK(PlayerLeftIndex >= 0 && PlayerLeftIndex < PlayerCount);
    FUZZ_CHECK(PickupCount <= PickupCapacity);
    FUZZ_CHECK(Bombs.size() <= HeroItemEventCapacity);
    FUZZ_CHECK(FrameEvents.size() <= FrameEventCapacity);
    FUZZ_CHECK(ItemBags.size() <= 65535);
    FUZZ_CHECK(NetStats.Samples.size() <= 100000);
    return 0;
}
