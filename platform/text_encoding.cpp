/*
 * Checks, reads and writes UTF-8 and converts between it and Windows-1250 with one table for the
 * code page's upper half. Utf8LetterLength is the gate: only a length it returned, and not 0, may
 * go to Utf8LetterAt, which checks nothing itself. The table is indexed to leave the code page and
 * searched to enter it; bytes below 0x80 are the same in both encodings.
 */
#include "platform/text_encoding.h"

#include <algorithm>
#include <iterator>

namespace {

// Windows-1250, codes 0x80..0xFF (0 where the code page has no character).
// clang-format off
const uint16_t Cp1250High[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
// clang-format on

} // namespace

size_t Utf8LetterLength(const std::string &Text, size_t At) {
    // The well-formed lead bytes, each with its letter's length and its second byte's range (which
    // leaves out the overlong forms, the surrogates and what lies beyond U+10FFFF).
    struct TLead {
        uint8_t First, Last;
        size_t Length;
        uint8_t Low, High;
    };
    // Lead bytes in no row (0x80 to 0xC1, 0xF5 and up) start no letter. The narrowed second bytes
    // do the rest: E0 80 80 fails because E0 needs at least A0 next.
    static constexpr TLead Leads[] = {
        {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
        {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
        {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
    };
    if (At >= Text.size())
        return 0;
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(Text[k]); };
    const uint8_t lead = byte(At);
    const TLead *found = std::find_if(std::begin(Leads), std::end(Leads),
                                      [lead](const TLead &l) { return lead >= l.First && lead <= l.Last; });
    // The length test stands before the reads of the second byte, so a letter cut off by the end
    // of the text gives 0 and is not read past.
    if (found == std::end(Leads) || Text.size() - At < found->Length || byte(At + 1) < found->Low ||
        byte(At + 1) > found->High)
        return 0;
    for (size_t k = 2; k < found->Length; ++k)
        if (byte(At + k) < 0x80 || byte(At + k) > 0xBF)
            return 0;
    return found->Length;
}

uint32_t Utf8LetterAt(const std::string &Text, size_t At, size_t Length) {
    // Indexed by length, so Length must be 2 to 4. For C5 82 the lead leaves 5, and 5 << 6 | 2 is
    // 0x142.
    static constexpr uint8_t LeadBits[5] = {0, 0, 0x1F, 0x0F, 0x07};
    uint32_t code = static_cast<uint8_t>(Text[At]) & LeadBits[Length];
    for (size_t k = 1; k < Length; ++k)
        code = (code << 6) | (static_cast<uint8_t>(Text[At + k]) & 0x3F);
    return code;
}

// Empty and pure ASCII texts give false, which changes nothing for ASCII as both encodings read it
// alike. One malformed byte makes the whole text count as Windows-1250.
bool IsUtf8Text(const std::string &Text) {
    bool multiByte = false;
    for (size_t at = 0; at < Text.size();) {
        if (static_cast<uint8_t>(Text[at]) < 0x80) {
            ++at;
            continue;
        }
        const size_t length = Utf8LetterLength(Text, at);
        if (length == 0)
            return false;
        multiByte = true;
        at += length;
    }
    return multiByte;
}

void AppendUtf8(std::string &Out, uint32_t Code) {
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        // 0x20AC becomes E2 82 AC. There is no form of four bytes: from 0x10000 on the mask would
        // drop the upper bits.
        Out += static_cast<char>(0xE0 | ((Code >> 12) & 0x0F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

uint32_t Cp1250ToUnicode(uint8_t Code) {
    return Code < 0x80 ? Code : Cp1250High[Code - 0x80];
}

std::string Utf8ToCp1250(const std::string &Text, char Missing) {
    std::string bytes;
    for (size_t i = 0; i < Text.size();) {
        if (static_cast<uint8_t>(Text[i]) < 0x80) {
            bytes += Text[i++];
            continue;
        }
        const size_t length = Utf8LetterLength(Text, i);
        // Only the one byte is skipped, so reading resumes right after it: C5 41 still yields the
        // A. Missing is not written for such bytes.
        if (length == 0) {
            ++i;
            continue;
        }
        const uint32_t code = Utf8LetterAt(Text, i, length);
        i += length;
        // A code here is at least 0x80, so it cannot match the table's zeros. 0x142 is found at
        // index 0x33 and becomes byte 0xB3.
        const uint16_t *held = std::find(std::begin(Cp1250High), std::end(Cp1250High), code);
        if (held != std::end(Cp1250High))
            bytes += static_cast<char>(0x80 + (held - std::begin(Cp1250High)));
        else if (Missing != 0)
            bytes += Missing;
    }
    return bytes;
}

std::string Cp1250ToUtf8(const std::string &Text) {
    std::string utf8;
    utf8.reserve(Text.size() * 2);
    for (const char byte : Text) {
        const auto c = static_cast<uint8_t>(byte);
        const uint32_t code = Cp1250ToUnicode(c);
        // A gap such as 0x81 is written as U+0081, the bytes C2 81. A zero byte also gives code 0
        // and stays zero.
        AppendUtf8(utf8, code != 0 ? code : c);
    }
    return utf8;
}
