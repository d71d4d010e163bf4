// libFuzzer target over the answers of the web game-list service: whatever the body, the lists stay
// within their tables and hold only what later requests and pings may use, and nothing outside them
// changes. Nothing is pinged here: no ping thread starts.
#include <string>

#include "core/settings.h"
#include "core/web_events.h"
#include "net/ping_thread.h"
#include "net/web_game_list.h"
#include "platform/http.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    PingMethodChoice = PingMethod::None;
    CurrentServer.Url = "http://127.0.0.1:9/play.asp";
    OwnGameEntry.ID = "127000000001010220241011120042";
    NMHTTP1Success("GET", std::string(reinterpret_cast<const char *>(data), size));
    FUZZ_CHECK(ServerListCount >= 0 && ServerListCount <= WebListMaxEntries);
    FUZZ_CHECK(GameListCount >= 0 && GameListCount <= WebListMaxEntries);
    for (int i = 0; i < ServerListCount; ++i) {
        FUZZ_CHECK(IsPlainHttpUrl(ServerList[i].Url));
        FUZZ_CHECK(ServerList[i].Name.size() <= WebListMaxName && !ServerList[i].Name.empty());
    }
    for (int i = 0; i < GameListCount; ++i) {
        const tInetGame &g = GameList[i];
        FUZZ_CHECK(IsUsableGameID(g.ID));
        FUZZ_CHECK(g.MaxPlayers >= 0 && g.MaxPing >= 0 && g.FreeSlots >= 0);
        FUZZ_CHECK(g.Name.size() <= WebListMaxName && g.Version.size() <= WebListMaxName);
        std::string ip;
        GameIDToIP(g.ID, ip);
        FUZZ_CHECK(ip == g.IP);
    }
    FUZZ_CHECK(CurrentServer.Url == "http://127.0.0.1:9/play.asp");
    FUZZ_CHECK(OwnGameEntry.ID == "127000000001010220241011120042");
    FUZZ_CHECK(WebGameListed == 0 && WebCreateSent == 0);
    FUZZ_CHECK(PingThreadObj == nullptr);
    return 0;
}
