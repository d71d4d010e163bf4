// The message lines every kind of game shows over the status panel: typed chat, the heroes' spoken
// chat phrases and kill notices; how a phrase or a line is said and carried to the other computers;
// and the notice that a player has left.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "net/client_messages.h"

// One message line. Phrase is the voice (phrase x 2 + variant), 255 for a typed line or a kill notice;
// KillKind 0..8 for a kill notice, else 255; Speaker -1 for a kill notice; Timer in steps.
struct tGameChat_Item {
    std::string Text;
    uint8_t Phrase = 255;
    uint8_t KillKind = 255;
    int8_t Victim = -1;
    int8_t Killer = -1;
    int8_t Speaker = -1;
    uint16_t Timer = 0;
};
constexpr int MessageLineCapacity = 4;
constexpr uint16_t MessageLineSteps = 1500;
extern tGameChat_Item MessageLines[MessageLineCapacity];
extern uint16_t MessageLineCount;
// The chat lines shown: MessageLineCount, as far as the table holds them.
inline int32_t ChatLinesShown() {
    return std::min<int32_t>(MessageLineCount, MessageLineCapacity);
}
// Every line added since the program started, never lowered: a reader that remembers it finds the lines
// added after, however many the table shows or pushed out.
extern uint64_t ChatLinesAdded;
// The lines added since the reader saw ChatLinesAdded at Seen, oldest first, as far as the table still
// shows them; Seen becomes ChatLinesAdded.
std::vector<tGameChat_Item> ChatLinesSince(uint64_t &Seen);
// Which voice variant of each phrase 0..9 comes next.
extern uint8_t PhraseVariant[10];
// The "disconnected!" notice: the player who left and the steps it still shows.
extern int32_t PlayerLeftIndex;
extern int32_t PlayerLeftTimer;

// A player says a phrase 0..9, or (Phrase -1) a typed text. ExceptClient is the client it came from,
// whom the host does not send it back to (-1 none).
void SayChatMessage(int32_t Phrase, const std::string &Text, uint8_t Player, int32_t ExceptClient);
// Plays the line's sound and appends it; a fifth line pushes out the oldest.
void AddChatLine(int8_t Phrase, uint8_t KillKind, int8_t Victim, int8_t Killer, const std::string &Text,
                 int8_t Speaker);
// The first digit key 0..9 pressed this tick says its phrase: by the first local player, or by the
// second in a split-screen network game with Ctrl held. Nothing while a chat line is typed.
void HandlePhraseKeys();
// A client's chat line waiting for its next input message: the typed text, or the phrase voice (255
// none), and the local player who says it.
extern std::string OutgoingChatText;
extern uint8_t OutgoingPhrase;
extern uint8_t OutgoingChatPlayer;
// The "disconnected!" notice of a player whose client left during the level; a host also sends it.
void ShowPlayerLeft(int16_t Player);
// Ages the message lines and the left-player notice, once per tick.
void AgeMessageLines();
// Empties the message lines, the chat line waiting to be sent and the left-player notice: they belong to
// one level (its map's release clears them, so that a new game shows none of the last one's).
void ClearMessageLines();
// A kill notice (Kind 0..8, Victim, Killer) and its message line; a kind 0 whose killer is the victim
// reads as kind 1. A host also sends it.
void AddKillNotice(uint8_t Kind, int8_t Victim, int8_t Killer);
// A player's label: its name and its hero's short name in brackets.
std::string PlayerLabel(int32_t Player);
// The rows a kill notice takes on screen.
int32_t KillNoticeLines(uint8_t Kind, int8_t Victim, int8_t Killer);
// The red of the left-player notice at Timer steps left: it pulses.
uint8_t PlayerLeftRed(int32_t Timer);
// The message lines, the line being typed and the left-player notice over the status panel of the single
// view, or of one split-screen half.
void DrawNetPlayerList();
void DrawNetPlayerListSplit(int32_t Player);
