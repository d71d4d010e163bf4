// The test aids of network games: a host whose lobby starts by itself once its clients are ready, a
// client that joins a game at an address and is ready at once, and a quit some ticks after a level began.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// --host LEVEL[,LEVEL...]: hosts a game on the local network with the campaign levels as its play list
// (one game each) and Computers computer players, and starts it once WaitClients clients have joined and
// are ready; each later map starts once every client is ready again on the results screen, and after the
// last the host quits once its clients have gone. EndLevelAfter > 0: each level is ended that many ticks
// after its play began, as the in-game menu's "Quit Game" ends it.
void InstallHostAid(const std::vector<int32_t> &Levels, int32_t WaitClients, int32_t Computers,
                    int64_t EndLevelAfter);
// True when the level named to --host is not one of the network game's maps: the program said so on
// its error output and closed at once.
bool HostAidRefused();
// True when --host could not open its port, or --join gave up (no game found, a join the host refused,
// a host that quit, was lost or was given up on): the one reason was written on the terminal and the
// program ended.
bool NetAidStartFailed();
// --join ADDRESS[:PORT]: searches the game at the address (Port 0: the game's port), joins it as the
// first player of "game.ini" and is ready at once, and again on each results screen; after the series'
// last map the program ends.
void InstallJoinAid(const std::string &Address, uint16_t Port);
// The way of --join to its game begins: what its first tick does once the intro is skipped.
void StartJoinSearch();
// --host and --join tell, each on a line of their own at once, each level entered ("level-entered: map
// FILE local P"), a player shown as gone ("player-left: P \"NAME\""), each results screen's summary of
// the series ("results: next \"TITLE\" left R") and every line of chat shown ("chat: LINE").
// --exit-in-level N: the program quits normally N ticks after it entered a level.
void InstallExitInLevelAid(int64_t Ticks);
// The line --host and --join print at exit: the host's lock-step mode and its players of client computers
// whose controls any input moved in a level ("net: lockstep L steered P ..."), or the messages other than
// frames and chat a client was sent while in a level ("net: lobby messages in level M"), by the run's role
// (also when its game could not start).
std::string NetAidExitLine(bool host);
