/*
 * Breaks messages into lines by pixel width, keeps them in a fixed table with the oldest first,
 * and picks the names for the match results out of the player records. AddMessage sends the lines
 * from WrapMessageText one by one through AppendMessageLine, which also raises the running total
 * that MessageLinesSince compares with a reader's own count.
 */
#include "frontend/message_log.h"

#include <algorithm>

#include "core/font_map.h"
#include "core/input.h"
#include "core/players.h"
#include "frontend/menu_sounds.h"

std::string MessageLog[MessageLogCapacity];
uint16_t MessageCount = 0;
uint16_t MessageLogTop = 0;
uint64_t MessageLinesAppended = 0;

namespace {
const std::string NoName = "???";

} // namespace

std::vector<std::string> WrapMessageText(const std::string &TextIn) {
    // A UTF-8 message is wrapped as it is shown: no line ends inside one of its letters.
    const std::string Text = FontShownText(TextIn);
    std::vector<std::string> lines;
    std::string line;
    int width = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const auto c = static_cast<uint8_t>(Text[i]);
        const int before = width;
        // Glyphs overlap by 4 pixels; a blank is 10 wide.
        width += c == ' ' ? 10 : CharWidths[FontShownChar(c)] - (i == 0 ? 0 : 4);
        if (width > MessageLineWidth) {
            lines.push_back(line);
            if (static_cast<int>(lines.size()) == MessageMaxLines)
                return lines;
            line = std::string(1, Text[i]);
            // Leaves the moved character's own advance as the new line's width: with 370 before
            // and an advance of 8, 378 passes 374 and the next line starts at 8.
            width -= before;
        } else {
            line += Text[i];
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void AppendMessageLine(const std::string &Line) {
    if (MessageCount >= MessageLogCapacity) {
        // Slot 0 is overwritten and the last slot freed, so a full log goes from 100 to 99 lines
        // before the new one is stored at index 99.
        std::move(MessageLog + 1, MessageLog + MessageLogCapacity, MessageLog);
        MessageCount = MessageLogCapacity - 1;
    }
    MessageLog[MessageCount++] = Line;
    ++MessageLinesAppended;
}

std::vector<std::string> MessageLinesSince(uint64_t &Seen) {
    return LinesAppendedSince(Seen, MessageLinesAppended, MessageLog, LinesInMessageLog());
}

void AddMessage(const std::string &Text) {
    PlayMenuClick();
    for (const std::string &line : WrapMessageText(Text))
        AppendMessageLine(line);
    MessageLogTop = MessageCount;
}

void ClearMessageLog() {
    ChatText.clear();
    // MessageLinesAppended is left alone, so a reader that remembers it is not handed old lines
    // again. The strings stay in the table, hidden by the zero count.
    MessageCount = 0;
    MessageLogTop = 0;
}

std::string LevelWinnerName() {
    for (int i = 0; i < PlayersInGame(); ++i)
        if (PlayerRecords[i].LevelWinner)
            return PlayerRecords[i].Name;
    return NoName;
}

std::string TotalWinnerName() {
    int best = -1;
    for (int i = 0; i < PlayersInGame(); ++i) {
        // A later player replaces the best only by being strictly better, so the first of equals
        // keeps the place.
        const TPlayerRec &p = PlayerRecords[i];
        if (best < 0 || p.Score > PlayerRecords[best].Score ||
            (p.Score == PlayerRecords[best].Score && p.LevelsWon > PlayerRecords[best].LevelsWon))
            best = i;
    }
    // A game nobody scored in or won has no winner to name.
    if (best < 0 || (PlayerRecords[best].Score == 0 && PlayerRecords[best].LevelsWon == 0))
        return NoName;
    return PlayerRecords[best].Name;
}

std::string MostDeadName() {
    int worst = -1;
    for (int i = 0; i < PlayersInGame(); ++i)
        if (worst < 0 || PlayerRecords[i].Deaths > PlayerRecords[worst].Deaths)
            worst = i;
    // Nobody is the most dead in a game where nobody died.
    if (worst < 0 || PlayerRecords[worst].Deaths == 0)
        return NoName;
    return PlayerRecords[worst].Name;
}
