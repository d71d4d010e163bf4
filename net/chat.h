#pragma once

#include <cstdint>
#include <string>

// A player says a phrase, or (Phrase -1) a typed text.
void SayChatMessage(int32_t Phrase, const std::string &Text, uint8_t Player, int32_t Extra);
void SendPauseRequest();
// Ages the message lines, once per tick.
void AgeMessageLines();
