// Test helpers for network tests on this machine only.
#pragma once

#include <cstdint>
#include <string>

// A port of 127.0.0.1 that nobody uses now, for a socket of the type (SOCK_STREAM or SOCK_DGRAM).
uint16_t UnusedLoopbackPort(int type);
// A TCP socket listening on 127.0.0.1 at a free port that accepts nothing and answers nothing; -1 when
// none could be opened. The caller closes it.
int SilentLoopbackListener(uint16_t &Port);

// Registers a game hosted at 127.0.0.1 with the list service whose page is PageUrl (its create request is
// queued; PollWebAnswers sends it): the game's name, its player limit and its ping limit. True when the
// create request went out.
bool RegisterLoopbackGame(const std::string &PageUrl, const std::string &Name, int32_t MaxPlayers,
                          int32_t PingLimit);
