#pragma once

#include <cstdint>
#include <string>

// A player says a phrase, or (Phrase -1) a typed text.
void SayChatMessage(int32_t Phrase, const std::string &Text, uint8_t Player, int32_t Extra);
void SendPauseRequest();
// Ages the message lines, once per tick.
void AgeMessageLines();
// The message lines, the line being typed and the left-player notice over the status panel of the single
// view, or of one split-screen half.
void DrawNetPlayerList();
void DrawNetPlayerListSplit(int32_t Player);
