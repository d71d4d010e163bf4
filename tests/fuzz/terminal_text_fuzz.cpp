// libFuzzer target over the terminal's gate for text from outside (a peer's name or chat line): what it
// writes is one line of UTF-8 without a control character, and the screen's reading of the same text
// (the stand-ins it draws, the code page it falls back to) holds whatever the bytes are.
#include <string>

#include "core/font_map.h"
#include "platform/terminal_text.h"
#include "platform/text_encoding.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Well-formed UTF-8 (or ASCII) with no control character: no byte below 0x20, no 0x7F, no U+0080 to
// U+009F.
bool OneCleanLine(const std::string &text) {
    for (size_t at = 0; at < text.size();) {
        const auto c = static_cast<uint8_t>(text[at]);
        if (c < 0x20 || c == 0x7F)
            return false;
        if (c < 0x80) {
            ++at;
            continue;
        }
        const size_t length = Utf8LetterLength(text, at);
        if (length == 0 || Utf8LetterAt(text, at, length) < 0xA0)
            return false;
        at += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::string line = TerminalText(text), quoted = TerminalQuoted(text);
    FUZZ_CHECK(OneCleanLine(line));
    FUZZ_CHECK(OneCleanLine(quoted));
    FUZZ_CHECK(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');
    // Inside the quotes every quote is escaped: the field cannot end early.
    for (size_t at = 1; at + 1 < quoted.size(); ++at)
        if (quoted[at] == '\\')
            ++at;
        else
            FUZZ_CHECK(quoted[at] != '"');
    // The screen's reading: UTF-8 letters become one stand-in each, anything else stays byte for byte.
    const std::string shown = FontShownText(text);
    FUZZ_CHECK(shown.size() <= text.size());
    FUZZ_CHECK(IsUtf8Text(text) || shown == text);
    const std::string bytes = Utf8ToCp1250(text, '?');
    FUZZ_CHECK(bytes.size() <= text.size());
    FUZZ_CHECK(Utf8ToCp1250(Cp1250ToUtf8(bytes)) == bytes);
    return 0;
}
