// The multiplayer, local network and Internet screens: hosting, joining by search, by a typed address
// or from the address book, and joining a game of the web game list.
#pragma once

#include <cstdint>
#include <string>

// The part of the join screen shown: 1 the local network list, 3 address entry, 4 address book; 0 when
// no join screen is active.
extern uint16_t JoinStage;
extern std::string JoinAddressText, JoinPortText, BookNameText;
// Which field of the address entry takes keys: the address, the port (both clear) or the book name.
extern uint8_t EditingAddress, EditingBookName;
// The running join came from the web game list: a lost connection returns to that list.
extern uint8_t JoinedFromInternetList;
// Host on the Internet: register the game with the web game list.
extern uint8_t InternetHost;
// The players of a hosted game, as typed and as a number ("MaxPlayers" of the hosting screens; the
// name is taken by the game's table size).
extern std::string MaxPlayersText;
extern int32_t HostMaxPlayers;
// The largest ping in ms: a joining player's limit, and an Internet host's published one (0 = none).
extern std::string MaxPingText;
extern int32_t MaxPing;
