#pragma once

#include <cstdint>
#include <string>

#include "net/client_messages.h"

// A player says a phrase, or (Phrase -1) a typed text; Extra names the client it came from, whom the
// host does not send it back to.
void SayChatMessage(int32_t Phrase, const std::string &Text, uint8_t Player, int32_t Extra);
// Shows a chat line: a phrase (with its voice variant) or, with Phrase 255, a typed text.
void AddChatLine(uint8_t Phrase, const std::string &Text, uint8_t Player);
// A client's chat line waiting for its next input message: the typed text, or the phrase (255 none),
// and the local player who says it.
extern std::string OutgoingChatText;
extern uint8_t OutgoingPhrase;
extern uint8_t OutgoingChatPlayer;
// The "disconnected!" notice of a player whose client left during the level.
void ShowPlayerLeft(int16_t Player);
// Ages the message lines, once per tick.
void AgeMessageLines();
// A kill notice and its message line: Victim's death by Cause; a cause 0 whose killer is the victim
// reads as cause 1. A host also sends it.
void AddKillNotice(uint8_t Cause, int8_t Victim, int8_t Killer);
// The message lines, the line being typed and the left-player notice over the status panel of the single
// view, or of one split-screen half.
void DrawNetPlayerList();
void DrawNetPlayerListSplit(int32_t Player);
