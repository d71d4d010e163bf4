// The host's lobby messages to its clients.
#pragma once

#include <cstdint>
#include <string>

#include "net/session_object.h"

// 151 to one client: its game version is not the host's.
void SendVersionRefused(int16_t client);
// 184 to a session player whose join finds the game full.
void SendRefuseJoin(DPID id);
// 184 to every client: the host quits.
void SendServerQuit();
// 182 to every client: every client has loaded; play starts.
void SendAllLoaded();
// 200 to every client but `speaker` (a client index; -1 none): a lobby chat line, cut to 255 characters.
void SendChatToAll(const std::string &text, int16_t speaker);
// 201 or 204 to every client: the lobby's players and the play list.
void SendPlayerList();
// 203 to every client but `except` (-1 none): the lobby slots' ready flags.
void SendReadyFlags(int16_t except);
