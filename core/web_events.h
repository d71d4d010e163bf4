// The main form's handlers of the web game-list client and of the ping client.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ping.h"

// A successful answer of the game-list service: the tag before the first ";" CR LF (any letter case)
// decides which list the rest of the answer fills; other tags and commands are ignored.
void NMHTTP1Success(const std::string &Cmd, const std::string &Body);

// Runs on the ping thread: an echo of the game at GameList[Entry] counts towards its mean ping.
void IdIcmpClient1Reply(int32_t Entry, const PingReply &Status);
