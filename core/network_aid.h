// The test aids of network games: a host whose lobby starts by itself once its clients are ready, a
// client that joins a game at an address and is ready at once, and a quit some ticks after a level began.
#pragma once

#include <cstdint>
#include <string>

// --host LEVEL: hosts a game on the local network with campaign level LEVEL as its play list and
// Computers computer players, and starts it once WaitClients clients have joined and are ready.
void InstallHostAid(int32_t Level, int32_t WaitClients, int32_t Computers);
// True when the level named to --host is not one of the network game's maps: the program said so on
// its error output and closed at once.
bool HostAidRefused();
// --join ADDRESS[:PORT]: searches the game at the address (Port 0: the game's port), joins it as the
// first player of "game.ini" and is ready at once.
void InstallJoinAid(const std::string &Address, uint16_t Port);
// --host and --join tell, each on a line of their own at once, the level entered ("level-entered: map FILE
// local P") and a player shown as gone ("player-left: P \"NAME\"").
// --exit-in-level N: the program quits normally N ticks after it entered a level.
void InstallExitInLevelAid(int64_t Ticks);
