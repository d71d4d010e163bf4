// Text from outside as the terminal is given it: one line that a terminal shows as it is.
#include <gtest/gtest.h>

#include "platform/terminal_text.h"

namespace {

TEST(TerminalText, ControlCharactersAreShownEscapedAndPrintableTextAsItIs) {
    struct Case {
        const char *Name;
        std::string In, Text, Quoted;
    };
    const Case cases[] = {
        {"plain", "Ann Lee", "Ann Lee", "\"Ann Lee\""},
        {"a line of its own", "Eve\nplayers: \"Forged\" \"Names\"", "Eve\\x0aplayers: \"Forged\" \"Names\"",
         "\"Eve\\x0aplayers: \\\"Forged\\\" \\\"Names\\\"\""},
        {"a return and a tab", "a\rb\tc", "a\\x0db\\x09c", "\"a\\x0db\\x09c\""},
        {"a clear screen", "\x1b[2Jhi", "\\x1b[2Jhi", "\"\\x1b[2Jhi\""},
        {"a window title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07", "\"\\x1b]0;owned\\x07\""},
        {"delete and a zero byte", std::string("a\x7f") + '\0' + "b", "a\\x7f\\x00b", "\"a\\x7f\\x00b\""},
        {"a backslash cannot forge an escape", "a\\x0ab", "a\\\\x0ab", "\"a\\\\x0ab\""},
        // The game's own 8-bit letters (Windows-1250, as the screen reads text that is not UTF-8) are
        // written in UTF-8, the one encoding of every line: a-acute, c-caron, the copyright sign, the
        // single right quotation mark (0x9B, no control in this code page) and S-caron.
        {"8-bit letters",
         "\xe1\xe8\xa9 \x9b"
         "2J \x8a",
         "\xc3\xa1\xc4\x8d\xc2\xa9 \xe2\x80\xba"
         "2J \xc5\xa0",
         "\"\xc3\xa1\xc4\x8d\xc2\xa9 \xe2\x80\xba"
         "2J \xc5\xa0\""},
        // UTF-8 letters stay; the C1 controls written in UTF-8 do not.
        {"UTF-8",
         "Zo\xc3\xab \xc2\x9b"
         "2J \xc2\xa9",
         "Zo\xc3\xab \\xc2\\x9b2J \xc2\xa9", "\"Zo\xc3\xab \\xc2\\x9b2J \xc2\xa9\""},
        {"empty", "", "", "\"\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TerminalText(c.In), c.Text);
        EXPECT_EQ(TerminalQuoted(c.In), c.Quoted);
        for (const std::string &shown : {TerminalText(c.In), TerminalQuoted(c.In)})
            for (char ch : shown) {
                const auto b = static_cast<unsigned char>(ch);
                EXPECT_FALSE(b < 0x20 || b == 0x7f) << "a control character passed";
            }
    }
}

// Each byte and letter at the edges of the controls, alone and among text of its own encoding: the
// screen takes a text as UTF-8 when it is well-formed UTF-8 with a letter of more than one byte, and
// any other text as Windows-1250.
TEST(TerminalText, TheEdgesOfTheControlsInEitherEncoding) {
    struct Case {
        const char *Name;
        std::string In, Text;
    };
    const Case cases[] = {
        {"0x7E, the last printable ASCII", "a~", "a~"},
        {"0x7F", "a\x7f", "a\\x7f"},
        {"0x80, the euro sign", "a\x80", "a\xe2\x82\xac"},
        {"0x81, no letter of the code page", "a\x81", "a\\x81"},
        {"0x9F, z-acute", "a\x9f", "a\xc5\xba"},
        {"0xA0, the no-break space", "a\xa0", "a\xc2\xa0"},
        {"0xFF, the dot above", "a\xff", "a\xcb\x99"},
        {"U+007F in UTF-8 text", "\xc3\xab\x7f", "\xc3\xab\\x7f"},
        {"U+0080", "\xc2\x80", "\\xc2\\x80"},
        {"U+009F", "\xc2\x9f", "\\xc2\\x9f"},
        {"U+00A0", "\xc2\xa0", "\xc2\xa0"},
        {"U+00A0 among letters", "Zo\xc3\xab\xc2\xa0x", "Zo\xc3\xab\xc2\xa0x"},
        // Not well-formed UTF-8 (an overlong form, a lone lead): Windows-1250 bytes, each a letter.
        {"an overlong form", "\xc0\xaf", "\xc5\x94\xc5\xbb"},
        {"a lone lead byte", "\xc3", "\xc4\x82"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TerminalText(c.In), c.Text);
        EXPECT_EQ(TerminalQuoted(c.In), "\"" + c.Text + "\"");
    }
}

} // namespace
