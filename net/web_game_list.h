// The web game list: hosts register their Internet games with a list service, keep their free slots
// current there and withdraw them; players fetch the list of list servers, then one server's games,
// whose pings the ping thread measures.
//
// Requests are plain HTTP GETs (the service's address + "play.asp?action=..." for the server list, a
// chosen server's address + "?action=..." for the rest) sent one at a time, and the answers reach
// NMHTTP1Success on the main thread when PollWebAnswers runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// One list server.
struct tInetServer {
    std::string Name;
    std::string Url;   // base address of the server's page; requests add a query
    std::string Extra; // the rest of the server's line
};

// One listed game. The ping fields are written by the ping thread while the main thread reads them.
struct tInetGame {
    std::string ID; // 30 digits: the host's address, date, time and four random digits
    std::string Name;
    std::string IP;
    std::atomic<int32_t> Ping{-1}; // mean echo time in ms; -1 until the first echo
    int32_t MaxPing = 0;           // the host's ping limit for joiners; 0 = none
    int32_t MaxPlayers = 0;
    int32_t FreeSlots = 0;
    std::string Version;
    std::atomic<int32_t> PingCount{0};
    std::atomic<int32_t> PingSum{0};

    void Clear();
};

constexpr int WebListCapacity = 201;
constexpr int WebListMaxEntries = 200;
// Stored names of games and servers are cut to this many characters.
constexpr size_t WebListMaxName = 255;

extern tInetServer ServerList[WebListCapacity];
extern int32_t ServerListCount;
extern int32_t ServerListTop;
extern tInetServer CurrentServer;

extern tInetGame GameList[WebListCapacity];
extern int32_t GameListCount;
extern int32_t GameListTop;
extern tInetGame OwnGameEntry;

// The host's game is registered; the create request went out.
extern uint8_t WebGameListed;
extern uint8_t WebCreateSent;

// The address this computer announces as a host (set when hosting starts).
extern std::string GameIP;

// The game ID of a host at gameIP at a local date and time with four random digits; empty when the
// address does not give twelve digits.
std::string MakeGameIDAt(const std::string &gameIP, int day, int month, int year, int hour, int minute,
                         int second, const int randomDigits[4]);
// The game ID of this host now (GameIP, the local time and the game's random generator).
void MakeGameID(std::string &id);
void HexEncode(const std::string &s, std::string &hex);
void HexDecode(const std::string &hex, std::string &s);
bool IsDigits(const std::string &s);
void GameIDToIP(const std::string &id, std::string &ip);
// A listed game's ID that can be used: 30 digits whose address is neither unspecified, broadcast nor
// multicast, each group at most 255.
bool IsUsableGameID(const std::string &id);
// A decimal number of at most 2^31 - 1; false for anything else.
bool ParseListNumber(const std::string &s, int32_t &value);

bool WebCreateGame();
void WebChangeFreeSlots();
void WebExitGame();
void WebRequestServerList();
void WebRequestGameList();
void ParseServerList(const std::string &text);
void ParseGameList(const std::string &text);

// True while the server-list request is queued or under way.
bool ServerListRequestPending();
// True while any request is queued or under way.
bool WebRequestsPending();
// Hands the answers that arrived to NMHTTP1Success and sends the next queued request; every tick.
void PollWebAnswers();
// At program exit: the exit request of a listed game gets up to the time-out to go out; the ping
// thread stops.
void WebListShutdown();
// Drops every queued request and clears the lists (tests).
void ResetWebList();
