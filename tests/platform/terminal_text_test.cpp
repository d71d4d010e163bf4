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
        // The game's own 8-bit letters stay; the bytes an 8-bit terminal takes as controls do not.
        {"8-bit letters",
         "\xe1\xe8\xa9 \x9b"
         "2J \x8a",
         "\xe1\xe8\xa9 \\x9b2J \\x8a", "\"\xe1\xe8\xa9 \\x9b2J \\x8a\""},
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

} // namespace
