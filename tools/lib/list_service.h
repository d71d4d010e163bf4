// A small web game-list service: the HTTP pages the game's Internet screens ask. Hosts create, change
// and withdraw their games; players fetch the server list (this service alone) and the games of their
// version. One thread serves every connection; requests and answers are bounded in size and time.
//
//   GET <path>?action=iserverlist                          ISERVERLIST;  then  url;name;extra
//   GET <path>?action=create&ID=..&mpl=..&ver=..&mpi=..&gn=..  CREATED;   (ERROR; for a bad request)
//   GET <path>?action=change&server=ID&freeslots=N        CHANGED;
//   GET <path>?action=exit&server=ID                      EXITED;
// Every other answer is ERROR;. A game belongs to the address that created it: only requests from there
// change it, withdraw it or create it anew. A create is refused while the list holds MaxGames games, or
// MaxGamesPerAddress of the requester's. A game stays listed while its host answers the game's UDP echo
// (the one a hosting game's session discovery answers on its game port), asked every few minutes.
//   GET <path>?action=gamelist&ver=V                      GAMELIST;  one more character, then
//                                                         ID;mpl;ver;mpi;hexname;freeslots; per game
// Every line ends in CR LF.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"

struct ListServiceOptions {
    std::string BindAddress = "127.0.0.1";
    uint16_t Port = 0; // 0 takes a free port
    std::string Name = "Duskvorth games";
    // The address the server list announces; empty: http://<bind address>:<port>/play.asp.
    std::string PublicUrl;
    size_t MaxGames = 200;
    size_t MaxGamesPerAddress = 10;
    // Connections held at once from one address: the rest of the 512 stay free for everyone else.
    size_t MaxConnectionsPerAddress = 4;
    // Every HostCheckIntervalMs (0: never) each listed game's host is asked for the game's UDP echo on
    // GamePort at the address its ID names, with a token of the game's own; a game whose host left
    // HostCheckSilentAsks asks in a row unanswered is dropped.
    uint32_t HostCheckIntervalMs = 120000;
    int32_t HostCheckSilentAsks = 3;
    uint16_t GamePort = DefaultNetPort;
    // The latest request lines kept for Requests(): tests ask for them, the service keeps none.
    size_t RequestsKept = 0;
    // The clock of the service's timers; empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> Clock;
};

struct ListedGame {
    std::string ID;
    int32_t MaxPlayers = 0;
    std::string Version;
    int32_t MaxPing = 0;
    std::string HexName;
    int32_t FreeSlots = 0;
    std::string Owner;      // the address that created the game
    int32_t SilentAsks = 0; // echo asks sent to its host since the last answer
};

class ListService {
public:
    ListService();
    ~ListService();
    ListService(const ListService &) = delete;
    ListService &operator=(const ListService &) = delete;

    // Opens the listening socket; false when the address or port cannot be had.
    bool Open(const ListServiceOptions &options);
    uint16_t Port() const;
    // The base address of the service ("http://address:port/").
    std::string BaseAddress() const;
    // Serves until stop is set (checked every 20 ms).
    void Run(const std::atomic<bool> &stop);
    // One pass of Run: serves what is ready, waiting at most waitMs for something to come.
    void Step(int waitMs);
    // The connections held now (safe from any thread).
    size_t Held() const;
    // The connections the system has completed that the service has not taken yet.
    size_t Waiting() const;

    // Safe from any thread while Run serves.
    std::vector<ListedGame> Games() const;
    // The latest RequestsKept request lines ("GET <target> HTTP/1.0") served, in order.
    std::vector<std::string> Requests() const;
    // When set, every answer's body is what this gives for the request target (hostile services).
    void SetAnswer(std::function<std::string(const std::string &target)> answer);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Whether a text can stand in one field of the service's answers: no ';' (which ends a field) and no
// control character (CR and LF end a line), so that it cannot add a field or a line of its own.
bool ListFieldText(const std::string &Text);

// The answer of the service to one request target (path and query) from the address requester.
std::string ListServiceAnswer(const std::string &target, const ListServiceOptions &options,
                              std::vector<ListedGame> &games, const std::string &requester);
