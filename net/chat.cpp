// Chat is not built yet: nothing is said or sent.
#include "net/chat.h"

void SayChatMessage(int32_t, const std::string &, uint8_t, int32_t) {}
void SendPauseRequest() {}
void AgeMessageLines() {}
void AddKillNotice(uint8_t, int8_t, int8_t) {}
