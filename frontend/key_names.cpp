/*
 * Turns a key code into the text shown for it. KeyName looks in a table of fixed names first, then
 * works out names for ranges of codes whose number follows from the code, and ends with a form
 * that fits whatever is left. Mouse and joystick words come from MenuTexts at each call, while
 * keyboard names are fixed here.
 */
#include "frontend/key_names.h"

#include "frontend/texts.h"

namespace {

struct TNamedKey {
    uint16_t Code;
    const char *Name;
};

// Searched from the top, and the first match wins, so a code should appear once; the order does
// not matter otherwise. An entry here also takes precedence over the ranges in KeyName.
constexpr TNamedKey NamedKeys[] = {{8, "BackSpace"},
                                   {12, "NUM 5"},
                                   {13, "Enter"},
                                   {16, "Shift"},
                                   {17, "Ctrl"},
                                   {18, "Alt"},
                                   {19, "Pause"},
                                   {20, "Caps Lock"},
                                   {27, "Escape"},
                                   {32, "Space Bar"},
                                   {33, "NUM 9 / Pg Up"},
                                   {34, "NUM 3 / Pg Down"},
                                   {35, "NUM 1 / End"},
                                   {36, "NUM 7 / Home"},
                                   {37, "NUM 4 / Left"},
                                   {38, "NUM 8 / Up"},
                                   {39, "NUM 6 / Right"},
                                   {40, "NUM 2 / Down"},
                                   {45, "NUM 0 / Insert"},
                                   {46, "NUM . / Delete"},
                                   {91, "Win1 Left"},
                                   {92, "Win1 Right"},
                                   {93, "Win2"},
                                   {106, "NUM *"},
                                   {107, "NUM +"},
                                   {109, "NUM -"},
                                   {110, "NUM ."},
                                   {111, "NUM /"},
                                   {144, "Num Lock"},
                                   {145, "Scroll Lock"},
                                   {186, ";"},
                                   {187, "+"},
                                   {188, ","},
                                   {189, "-"},
                                   {190, "."},
                                   {191, "/"},
                                   {192, "`"},
                                   {219, "["},
                                   {220, "\\"},
                                   {221, "]"},
                                   {222, "'"},
                                   {226, "\\"}};

} // namespace

namespace {
// The head is taken by value, so appending the number leaves the caller's text unchanged.
std::string Numbered(std::string head, int number) {
    head += std::to_string(number);
    return head;
}
} // namespace

std::string KeyName(uint16_t Code) {
    for (const TNamedKey &k : NamedKeys)
        if (k.Code == Code)
            return k.Name;
    // Digits and capital letters have codes equal to their characters: 65 is shown as "A".
    if ((Code >= 48 && Code <= 57) || (Code >= 65 && Code <= 90))
        return std::string(1, static_cast<char>(Code));
    // Code 96 gives "NUM 0" and 105 gives "NUM 9".
    if (Code >= 96 && Code <= 105)
        return Numbered("NUM ", Code - 96);
    // Code 112 gives "F1" and 123 gives "F12".
    if (Code >= 112 && Code <= 123)
        return Numbered("F", Code - 111);
    // Numbers shown to the player start at 1: 59990 gives 1 and 59992 gives 3.
    if (Code >= 59990 && Code <= 59992)
        return Numbered(MenuTexts[3] + " ", Code - 59989);
    if (Code == 59993)
        return MenuTexts[4];
    if (Code == 59994)
        return MenuTexts[5];
    // Counted from 1 as well, so 60000 gives 1 and 60031 gives 32.
    if (Code >= 60000 && Code <= 60031)
        return Numbered(MenuTexts[2] + " ", Code - 59999);
    return Numbered("#", Code);
}
