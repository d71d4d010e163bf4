#include "platform/terminal_text.h"

#include <cstdint>

namespace {

// The length of the well-formed UTF-8 letter of more than one byte at `at`, else 0.
size_t Utf8LetterLength(const std::string &text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    size_t length = 0;
    uint32_t code = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1Fu, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0Fu, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07u, least = 0x10000;
    if (length == 0 || at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto c = static_cast<uint8_t>(text[at + i]);
        if ((c & 0xC0u) != 0x80)
            return 0;
        code = code << 6 | (c & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Whether the text is UTF-8: well-formed, with at least one letter of more than one byte.
bool IsUtf8(const std::string &text) {
    bool multiByte = false;
    for (size_t at = 0; at < text.size();) {
        if (static_cast<uint8_t>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const size_t length = Utf8LetterLength(text, at);
        if (length == 0)
            return false;
        multiByte = true;
        at += length;
    }
    return multiByte;
}

void Escaped(std::string &out, uint8_t c) {
    static const char Hex[] = "0123456789abcdef";
    out += "\\x";
    out += Hex[c >> 4];
    out += Hex[c & 15];
}

std::string Gated(const std::string &text, bool quoted) {
    const bool utf8 = IsUtf8(text);
    std::string out;
    out.reserve(text.size() + 2);
    for (size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<uint8_t>(text[at]);
        if (c == '\\' || (quoted && c == '"')) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || (!utf8 && c >= 0x80 && c < 0xA0)) {
            Escaped(out, c);
        } else if (utf8 && c == 0xC2 && at + 1 < text.size() && static_cast<uint8_t>(text[at + 1]) < 0xA0) {
            // U+0080 to U+009F: the C1 controls as a UTF-8 terminal reads them.
            Escaped(out, c);
            Escaped(out, static_cast<uint8_t>(text[++at]));
        } else {
            out += static_cast<char>(c);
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
