// libFuzzer target over a client's handling of its host's lobby messages (the game start, the player
// list, the ready flags, chat, the end of loading and the host's quit). The first byte says whether the
// client plays split screen; the rest is one message. Whatever it holds, the lobby keeps at most seven
// slots with heroes, palettes and names within their tables, the play list at most 100 entries, and a
// level starts only on a map of this computer's catalogue with its own players among the slots. The
// catalogue's maps are not on disk here, so a start that passes its checks fails to load and goes back
// to the menus; there is no window, so a split-screen start keeps the display size.
#include <cstdlib>

#include "core/game_state.h"
#include "core/map_catalogue.h"
#include "core/players.h"
#include "core/settings.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/message_log.h"
#include "net/network.h"
#include "platform/gl.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        setenv("DUSKVORTH_NO_DIALOGS", "1", 1);
        FillGlTableWithNoOps(gl);
        DataPath = FuzzFolder();
        GameIniPath = FuzzFolder() + "game.ini";
        // No window: a split-screen start keeps the display as it is.
        GameConfig.Split1024 = 0;
        ClearWorldTable();
        for (const char *name : {"MAP01_01.mpk", "MAP02_04.mpk", "MAP03_01.mpk"})
            RegisterExtraMap(name, true);
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;
    NetGame = 1;
    IsServer = 0;
    InMenu = 1;
    MenuState = msLobby;
    SplitScreen = data[0] & 1;
    LobbySlotCount = 0;
    PlayList = tCurrent_Map_List{};
    MapInPlay.clear();
    LocalPlayer1 = 0;
    LocalPlayer2 = -1;

    ClientHandleLobbyMessage(data + 1, size - 1);

    FUZZ_CHECK(LobbySlotCount <= LobbySlotCapacity);
    for (int s = 0; s < LobbySlotCount; ++s) {
        FUZZ_CHECK(LobbySlots[s].Hero <= 7 && LobbySlots[s].Palette <= 2);
        FUZZ_CHECK(LobbySlots[s].Name.size() <= 31);
    }
    FUZZ_CHECK(PlayList.Count >= 0 && PlayList.Count <= PlayListCapacity);
    for (int i = 0; i < PlayList.Count; ++i)
        FUZZ_CHECK(PlayList.Entries[i].World >= 0 && PlayList.Entries[i].World < 4);
    if (!MapInPlay.empty()) {
        bool listed = false;
        for (const TWorldMapList &w : WorldTable)
            for (int m = 0; m < w.Count; ++m)
                listed = listed || w.Files[m] == MapInPlay;
        FUZZ_CHECK(listed);
        FUZZ_CHECK(LocalPlayer1 >= 0 && LocalPlayer1 < LobbySlotCount);
        FUZZ_CHECK(LocalPlayer2 < LobbySlotCount);
    }
    FUZZ_CHECK(MessageCount <= MessageLogCapacity);
    return 0;
}
