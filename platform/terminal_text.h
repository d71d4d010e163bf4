// Text from outside (a peer's name or chat line, a map title, a file name) as it is written on the
// terminal: scripts read the program's lines one by one, and a terminal acts on control characters, so
// such text may neither end a line, start one of its own, nor move the cursor, clear the screen or
// retitle the window.
#pragma once

#include <string>

// The text in UTF-8, with every control character written as \xHH (two lower-case hex digits) and every
// backslash as \\, so that the escapes cannot be forged either. Control characters are the bytes 0-31 and
// 127, and the letters U+0080 to U+009F. The text is read as the screen reads it: UTF-8 when it is
// well-formed UTF-8 with a letter of more than one byte (IsUtf8Text), else the game's own Windows-1250,
// whose letters are written in UTF-8 and whose five codes without a letter as escapes.
std::string TerminalText(const std::string &Text);
// The same in double quotes, with every double quote inside written as \": one field of a line that lists
// names in quotes.
std::string TerminalQuoted(const std::string &Text);
