// Chat is not built yet: nothing is said or sent; a typed line may only switch the secret mode on.
#include "net/chat.h"

#include "world/secret_mode.h"

void SayChatMessage(int32_t Phrase, const std::string &Text, uint8_t, int32_t) {
    if (Phrase < 0)
        CheckSecretChat(Text);
}
void SendPauseRequest() {}
void AgeMessageLines() {}
void AddKillNotice(uint8_t, int8_t, int8_t) {}
void DrawNetPlayerList() {}
void DrawNetPlayerListSplit(int32_t) {}
