// Case changes of the ASCII letters only, as the game's file and entry names use them (other bytes of
// the 8-bit code page stay as they are, whatever the locale).
#pragma once

#include <string>

inline std::string UpperAscii(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

inline std::string LowerAscii(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}
