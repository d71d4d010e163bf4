// Chat lines and notices are not built yet: nothing is said, shown or sent; a typed line may only switch
// the secret mode on.
#include "net/chat.h"

#include "world/secret_mode.h"

std::string OutgoingChatText;
uint8_t OutgoingPhrase = 255;
uint8_t OutgoingChatPlayer = 0;

void SayChatMessage(int32_t Phrase, const std::string &Text, uint8_t, int32_t) {
    if (Phrase < 0)
        CheckSecretChat(Text);
}
void AddChatLine(uint8_t, const std::string &, uint8_t) {}
void ShowPlayerLeft(int16_t) {}
void AgeMessageLines() {}
void AddKillNotice(uint8_t, int8_t, int8_t) {}
void DrawNetPlayerList() {}
void DrawNetPlayerListSplit(int32_t) {}
