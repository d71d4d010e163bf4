#include "platform/terminal_text.h"

#include <cstdint>

#include "platform/text_encoding.h"

namespace {

void Escaped(std::string &out, uint8_t c) {
    static const char Hex[] = "0123456789abcdef";
    out += "\\x";
    out += Hex[c >> 4];
    out += Hex[c & 15];
}

std::string Gated(const std::string &text, bool quoted) {
    const bool utf8 = IsUtf8Text(text);
    std::string out;
    out.reserve(text.size() + 2);
    for (size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<uint8_t>(text[at]);
        if (c == '\\' || (quoted && c == '"')) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            Escaped(out, c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (!utf8) {
            // A letter of the game's own code page, as the screen shows it; a code the page leaves out
            // (and which an 8-bit terminal would take as a control) stays a byte.
            const uint32_t code = Cp1250ToUnicode(c);
            if (code != 0)
                AppendUtf8(out, code);
            else
                Escaped(out, c);
        } else {
            const size_t length = Utf8LetterLength(text, at);
            if (length == 0) { // not in a text IsUtf8Text took
                Escaped(out, c);
                continue;
            }
            const bool control = Utf8LetterAt(text, at, length) < 0xA0; // U+0080 to U+009F
            for (size_t k = 0; k < length; ++k) {
                const auto b = static_cast<uint8_t>(text[at + k]);
                if (control)
                    Escaped(out, b);
                else
                    out += static_cast<char>(b);
            }
            at += length - 1;
        }
    }
    return out;
}

} // namespace

std::string TerminalText(const std::string &Text) {
    return Gated(Text, false);
}

std::string TerminalQuoted(const std::string &Text) {
    return "\"" + Gated(Text, true) + "\"";
}
