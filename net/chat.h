#pragma once

#include <cstdint>
#include <string>

// A player says a phrase, or (Phrase -1) a typed text.
void SayChatMessage(int32_t Phrase, const std::string &Text, uint8_t Player, int32_t Extra);
void SendPauseRequest();
// Ages the message lines, once per tick.
void AgeMessageLines();
// A kill notice and its message line: Victim's death by Cause; a cause 0 whose killer is the victim
// reads as cause 1. A host also sends it.
void AddKillNotice(uint8_t Cause, int8_t Victim, int8_t Killer);
