// The message log of the lobby and the match results (chat lines and notices, wrapped into a history of
// 100 lines), and the names the match results show.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MessageLogCapacity = 100;
// The most lines one message wraps into; the rest of a longer one is dropped.
constexpr int MessageMaxLines = 21;
// Lines break where the next character would pass this width.
constexpr int MessageLineWidth = 374;

// The lines, oldest first; the lines held; the first line a log view shows.
extern std::string MessageLog[MessageLogCapacity];
extern uint16_t MessageCount;
extern uint16_t MessageLogTop;
// The lines the log holds: MessageCount, as far as the table holds them.
inline int32_t LinesInMessageLog() {
    return std::min<int32_t>(MessageCount, MessageLogCapacity);
}

// The lines of a table that holds the newest `Held` of the `Appended` lines ever appended to it (oldest
// first) that came after the reader saw the count at Seen, as far as the table still holds them; Seen
// becomes Appended. A count set back (a new game state) makes every line held new. The terminal's readers
// of the message log and of the level's chat lines.
template <class TLine>
std::vector<TLine> LinesAppendedSince(uint64_t &Seen, uint64_t Appended, const TLine *Table, int32_t Held) {
    const uint64_t added = Seen <= Appended ? Appended - Seen : Appended;
    Seen = Appended;
    const int32_t count = static_cast<int32_t>(std::min<uint64_t>(added, static_cast<uint64_t>(Held)));
    return std::vector<TLine>(Table + Held - count, Table + Held);
}

// Every line appended since the program started, never lowered: a reader that remembers it finds the
// lines that came after, also once the log is full and each new line pushes out the oldest.
extern uint64_t MessageLinesAppended;
// The lines appended since the reader saw MessageLinesAppended at Seen, oldest first, as far as the log
// still holds them; Seen becomes MessageLinesAppended.
std::vector<std::string> MessageLinesSince(uint64_t &Seen);

// The lines of one message: broken between any two characters, at most MessageMaxLines.
std::vector<std::string> WrapMessageText(const std::string &Text);
// Appends a line as the newest; with the log full the oldest is dropped.
void AppendMessageLine(const std::string &Line);
// Clicks, wraps the text into the log and shows its end.
void AddMessage(const std::string &Text);
// Empties the log and the chat line being typed.
void ClearMessageLog();

// The first level winner; the player with the highest score (the most wins among equals, then the first);
// the first player with the most deaths. "???" when no player qualifies.
std::string LevelWinnerName();
std::string TotalWinnerName();
std::string MostDeadName();
