#include "frontend/menu_helpers.h"

#include "core/input.h"
#include "platform/net_address.h"

TKeyBindingSet *KeyBindingSet = &GameConfig.KeySets1[0];
uint8_t OptionsPlayerOne = 1;

void SelectKeyBindingSet() {
    uint16_t device = OptionsPlayerOne ? GameConfig.Device1 : GameConfig.Device2;
    if (device > 3)
        device = 0;
    KeyBindingSet = OptionsPlayerOne ? &GameConfig.KeySets1[device] : &GameConfig.KeySets2[device];
}

bool IsValidIP(const std::string &Text) {
    uint32_t address = 0;
    if (!ParseIPv4(Text, address))
        return false;
    return address != 0xFFFFFFFFu;
}

// The menu font is not built yet: widths count a fixed 8 pixels a character, and only letters, digits
// and spaces are typed.
void EditLine(std::string &Text, int16_t MaxWidth) {
    char c = 0;
    if (LastKey >= 'A' && LastKey <= 'Z')
        c = static_cast<char>((ShiftState & 1) ? LastKey : LastKey - 'A' + 'a');
    else if ((LastKey >= '0' && LastKey <= '9') || LastKey == ' ')
        c = static_cast<char>(LastKey);
    if (LastKey == 8) {
        if (!Text.empty())
            Text.pop_back();
    } else if (c != 0 && static_cast<int>(Text.size() + 1) * 8 <= MaxWidth) {
        Text += c;
    }
}
