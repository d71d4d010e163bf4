// How long a client computer may hold a place of the host's game, or the game itself, in each state it
// can be in. Everything a remote peer can hold is listed here once, with its deadline or the reason it
// needs none:
//
//   connected      The transport's and the session's handshakes (the connection, then its join request):
//                  NetSessionOptions::JoinWaitMs (5 s from the moment the host first sees it), kept by
//                  the session layer in whatever state the transport holds it (its handshake, awaiting the
//                  join request, being told it was refused); another program's connection ends at once.
//                  One address holds at most NetSession::UnjoinedPerAddress such connections (a newer one
//                  ends the one that has waited longest since its last step) and
//                  NetSession::PeersPerAddress connections in any state.
//   admitted       In the session, its lobby join request not yet taken: it holds a lobby place unlisted.
//                  JoinRequestWaitMs (10 s; a client sends the request with its first messages). One
//                  address holds at most UnjoinedPerAddress such places (the session takes a player in
//                  once its request has come; a newer one ends its oldest), and a join to a full lobby
//                  takes the place of the one admitted first (MakeRoomForJoin). It holds up no start:
//                  the game starts without it, and lets it go (LetGoOfClientsNotAsked).
//   in the lobby,  None: a person choosing a hero and chatting takes the time they take, the host's player
//   ready          sees every such player listed, and chooses when to start or to leave.
//   loading        LoadWaitMs (60 s from the start of the level's hold; a slow machine loads a map in a few
//                  seconds). Then it is let go and play begins for the rest, who are told.
//   playing        The session's time-out (10 to 30 s without an answer): a player who sends no input
//                  holds nothing but its own hero.
//   on the results None: as in the lobby, the host's player starts the next level once every client is
//                  ready, or leaves.
//   leaving        None: a client that says it quits is let go at once, whatever it does next.
//
// A client let go is dropped from the session (what was sent to it arrives first) and leaves the game as
// one that quit. The deadlines run on RelayClock (tests set their own).
#pragma once

#include <cstdint>
#include <string>

#include "net/connected_clients.h"

constexpr uint32_t JoinRequestWaitMs = 10000;
constexpr uint32_t LoadWaitMs = 60000;

// The level's hold is timed: set at the first check that finds it, cleared once it ends.
extern uint8_t LoadWaitRunning;
extern uint32_t LoadWaitStart;

// Ends a client's part in the game: the session drops it and it is queued as a client that quit.
void LetClientGo(tServer_Connection &Client);
// The same for a reason the host's terminal is told ("client ID dropped: WHY"); nothing more the client
// sends is taken.
void LetClientGoFor(tServer_Connection &Client, const std::string &Why);
// Host, every network tick: lets go of every client past the deadline of its state.
void EnforcePeerDeadlines();
