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
// The address book's first visible row.
extern int16_t IPBookTop;

struct tInetGame;

// A port typed as digits: 1 .. 65535 only.
bool ParsePortText(const std::string &Text, uint16_t &Port);
// The number in a text of digits, at most 2^31 - 1; Empty for an empty text (or one that is not digits).
int32_t DigitTextValue(const std::string &Text, int32_t Empty);
// A listed game can be joined once its ping is known and within both the player's and the host's limit
// (0 = none).
bool GameCanBeChosen(const tInetGame &Game);

// A join succeeded: the lobby is shown to a client of the game (its join messages sent, the message log
// emptied, the first player's portrait made).
void ShowJoinedLobby();
// Leaves a hosted or joined game from its lobby: a listed game leaves the web list, the session closes.
void LeaveNetworkGame();
// A client whose host went away while a lobby screen showed: back to the web game list the game was
// joined from (scrolled to the top, asked for anew), else to the multiplayer screen.
void LeaveLobbyAfterConnectionLost();
// A join the host refused while its search or join ran: the player is shown the screen the join was
// asked from (the web game list for a game chosen there) with the reason under the title.
void ShowJoinRefused();
// The title pictures and the top picture every one of these screens starts with, and under them why the
// last attempt to host or to join came to nothing, while that is news.
void DrawNetworkScreenTop();
void MultiplayerScreen();
void HostGameScreen();
void JoinGameScreen();
void VersionMismatchScreen();
void InternetJoinScreen();
void ChooseServerScreen();
void InternetGamesScreen();
void JoiningInternetGameScreen();
void InternetHostScreen();
// Runs the screen of State when it is one of these; false otherwise.
bool NetworkScreen(uint16_t State);
