// The results after each level of a network or split-screen match.
#pragma once

// Menu screen 9: the results table of the lobby's players, chat, the series summary, the host's next map
// (once every client is ready), a client's readiness or the host's quit, and the way back to the menu.
void MatchResultsScreen();
