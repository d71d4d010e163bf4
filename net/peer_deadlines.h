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

#include "frontend/transitions.h"
#include "net/connected_clients.h"

constexpr uint32_t JoinRequestWaitMs = 10000;
constexpr uint32_t LoadWaitMs = 60000;

// Milliseconds as seconds for a person, to the tenth below: "30 s", "2.5 s".
std::string SecondsText(uint32_t Ms);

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

// The other side: every state in which this program, a client, waits on its host, with its deadline or
// the way out that always works:
//
//   searching      None in the menus: Escape or the back button ends the search. --join gives up after the
//                  session's time-out (TJoinSteps).
//   joining        The session's join waits NetSessionOptions::JoinWaitMs (5 s) for the host's answer, then
//                  the search goes on.
//   in the lobby   None: the host starts once every client is ready, or leaves. Escape and "Quit To Menu"
//                  always leave, and a host that answers nothing is lost after the session's time-out
//                  (back to the multiplayer screen: "The host left the game.").
//   loading,       From the game start, the host's own LoadWaitMs and the session's time-out beyond it: by
//   waiting for    then the host has let go of every client that did not load and begun, or it has stopped.
//   the others     Escape leaves at once (the level's hold takes no other key).
//   starting       From the end of the hold to the level's first frame: the host's transition into the
//                  level (EntryTransitionMs, no frames meanwhile) and the session's time-out beyond it.
//   playing        The session's time-out without a frame of the game: a host that stops sending it while
//                  its connection lives would hold its clients for ever. Escape opens the in-game menu,
//                  which works without frames; its Quit Game leaves.
//   paused         None: the host sends nothing while its game is paused, and says so in the frame that
//                  begins the pause. The in-game menu and the Pause key work.
//   on the results None: as in the lobby; "Quit Game & Jump To Main Menu" always leaves.
//   leaving        None: the quit is sent and the session left at once, whatever the host does.
//
// A client that gives up tells its host it quits, leaves the session and goes back to the multiplayer
// screen, which says why (and so does the terminal). These deadlines run on RelayClock too.

// What a client waits for from its host in a level; None outside a level and once its level is over.
enum class THostWait : uint8_t { None, Held, Starting, Playing, Paused };
// The host's transition into a level, played once the hold ends and before its first frame.
constexpr uint32_t EntryTransitionMs = TransitionSteps * 10;
THostWait HostWaitNow();
// The longest wait of each state, for a session that loses a silent peer after SessionTimeoutMs; 0: none.
uint32_t HostWaitLimitMs(THostWait Wait, uint32_t SessionTimeoutMs);
// The state last seen and since when it is waited in.
extern THostWait HostWaitState;
extern uint32_t HostWaitStart;
// Client, every tick in a level; FrameShown: a frame of the host was applied since the last call. Why the
// client gives up on its host, or "" while it waits on.
std::string WatchHost(bool FrameShown);
