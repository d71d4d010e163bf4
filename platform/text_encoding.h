// The two encodings of the game's text: its own 8-bit Windows-1250 (the font's), and UTF-8 (file names,
// the window system's typed text, the terminal, and what a peer or a list service may send). One reading
// of each, for the screen, the terminal and the files alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The length of the well-formed UTF-8 letter of more than one byte at Text[At], or 0 when there is none
// there (an ASCII byte, or bytes that are not UTF-8: overlong forms, surrogates, beyond U+10FFFF).
size_t Utf8LetterLength(const std::string &Text, size_t At);
// The code point of the well-formed letter of Length bytes (Utf8LetterLength's) at Text[At].
uint32_t Utf8LetterAt(const std::string &Text, size_t At, size_t Length);
// Whether a text is taken as UTF-8: well-formed, with at least one letter of more than one byte. Any
// other text is the game's own encoding.
bool IsUtf8Text(const std::string &Text);
// Appends a code point below U+10000 in UTF-8.
void AppendUtf8(std::string &Out, uint32_t Code);

// The Unicode code point of a Windows-1250 character code (0 for the codes the code page leaves out).
uint32_t Cp1250ToUnicode(uint8_t Code);
// Text in UTF-8 (as the window system reports typed text) as Windows-1250 bytes, the game's own
// encoding. Bytes that are not well-formed UTF-8 are left out, and so is a character the code page does
// not hold, unless Missing is given to stand in for it.
std::string Utf8ToCp1250(const std::string &Text, char Missing = 0);
// Text in the game's own encoding as UTF-8, as file names on disk and the window system take it. A code
// the code page leaves out becomes the control character of the same number, so no byte is lost.
std::string Cp1250ToUtf8(const std::string &Text);
