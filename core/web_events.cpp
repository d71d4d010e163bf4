/*
 * Hands each answer of the game-list service to the parser its tag selects, and folds ping echoes
 * into a running mean for the listed game they belong to.
 */
#include "core/web_events.h"

#include "net/web_game_list.h"

namespace {
std::string UpperCase(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}
} // namespace

void NMHTTP1Success(const std::string &Cmd, const std::string &Body) {
    if (Cmd != "GET")
        return;
    const size_t p = Body.find(";\r\n");
    if (p == std::string::npos || p == 0)
        return;
    const std::string key = UpperCase(Body.substr(0, p));
    // The rest starts at p + 3, past the separator; the game list skips one more character, and
    // its size test keeps substr from throwing on a short answer.
    if (key == "GAMELIST")
        ParseGameList(p + 4 <= Body.size() ? Body.substr(p + 4) : std::string());
    else if (key == "ISERVERLIST")
        ParseServerList(Body.substr(p + 3));
}

void IdIcmpClient1Reply(int32_t Entry, const PingReply &Status) {
    if (Status.Status != PingStatus::Echo || Status.RoundTripMs < 0)
        return;
    if (GameListCount <= 0 || Entry < 0 || Entry >= GameListCount || Entry >= WebListCapacity)
        return;
    tInetGame &game = GameList[Entry];
    // Written by this thread alone; the main thread only reads Ping.
    const int32_t count = game.PingCount.load() + 1;
    const int64_t sum = static_cast<int64_t>(game.PingSum.load()) + Status.RoundTripMs;
    // A sample that would overflow is dropped before either store, so sum and count keep matching.
    if (sum > INT32_MAX)
        return;
    game.PingSum.store(static_cast<int32_t>(sum));
    game.PingCount.store(count);
    game.Ping.store(static_cast<int32_t>(sum / count));
}
