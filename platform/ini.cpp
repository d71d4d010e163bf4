#include "platform/ini.h"

#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <unistd.h>

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a]))
        ++a;
    while (b > a && IsBlank(s[b - 1]))
        --b;
    return std::string_view(s.data() + a, b - a);
}

// ASCII lower case by table: names are compared a character at a time on every look-up.
constexpr auto LowerTable = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<size_t>(c)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return t;
}();

char LowerChar(char c) {
    return LowerTable[static_cast<unsigned char>(c)];
}

bool HasLineBreak(std::string_view s) {
    return std::memchr(s.data(), '\r', s.size()) != nullptr ||
           std::memchr(s.data(), '\n', s.size()) != nullptr;
}

// The LF line breaks of a text.
size_t LinesIn(std::string_view s) {
    size_t n = 0;
    for (const char *p = s.data(), *end = s.data() + s.size();
         (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr; ++p)
        ++n;
    return n;
}
constexpr size_t MostReservedEntries = 4096; // room made ahead for the keys, out of the file's lines

// A value as a C string for the standard number readers: on the stack unless it is long.
class TCString {
public:
    explicit TCString(std::string_view s) {
        if (s.size() < sizeof(small_)) {
            std::memcpy(small_, s.data(), s.size());
            small_[s.size()] = 0;
            p_ = small_;
        } else {
            large_.assign(s);
            p_ = large_.data();
        }
    }
    TCString(const TCString &) = delete;
    TCString &operator=(const TCString &) = delete;
    const char *c_str() const { return p_; }
    char &operator[](size_t i) { return p_[i]; }
    char operator[](size_t i) const { return p_[i]; }

private:
    char small_[64];
    std::string large_;
    char *p_;
};

// The first CR or LF at or after `from`, or the end. `cr` and `lf` carry the next of each found so far
// between calls, so a whole text costs one pass whatever its lines.
size_t NextLineBreak(std::string_view all, size_t from, size_t &cr, size_t &lf) {
    auto next = [&](char c, size_t &at) {
        if (at != std::string_view::npos && at <= from) {
            const void *p = std::memchr(all.data() + from, c, all.size() - from);
            at = p == nullptr ? std::string_view::npos
                              : static_cast<size_t>(static_cast<const char *>(p) - all.data());
        }
    };
    next('\r', cr);
    next('\n', lf);
    return std::min(std::min(cr, lf), all.size());
}

// Where the text starts after its UTF-8 byte-order marks (an editor may have added one to another).
size_t AfterUtf8Marks(std::string_view text) {
    size_t at = 0;
    while (text.substr(at, 3) == "\xEF\xBB\xBF")
        at += 3;
    return at;
}

// Keys and values cannot hold line breaks; a value that did would add lines to the file.
std::string OneLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        out += (c == '\r' || c == '\n') ? ' ' : c;
    return out;
}

bool IsDigitIn(char c, int base, unsigned &digit) {
    if (c >= '0' && c <= '9')
        digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && LowerChar(c) >= 'a' && LowerChar(c) <= 'f')
        digit = static_cast<unsigned>(LowerChar(c) - 'a' + 10);
    else
        return false;
    return digit < static_cast<unsigned>(base);
}

// The whole number a value starts with, as the classic readers of these files read one: an optional
// sign, then decimal digits, or hexadecimal ones after "0x" or "$". What follows it (a comment, a unit, a
// typing slip) is no part of it; `used` tells where it ends. False when the value does not start with a
// number, or the number does not fit 32 bits (no whole number the game can hold).
bool LeadingInteger(std::string_view v, int64_t &value, size_t &used) {
    size_t i = 0;
    const bool neg = !v.empty() && v[0] == '-';
    if (!v.empty() && (v[0] == '-' || v[0] == '+'))
        ++i;
    int base = 10;
    unsigned digit = 0;
    if (i < v.size() && v[i] == '$') {
        base = 16;
        ++i;
    } else if (v.size() > i + 2 && v[i] == '0' && LowerChar(v[i + 1]) == 'x' &&
               IsDigitIn(v[i + 2], 16, digit)) {
        base = 16;
        i += 2;
    }
    const size_t first = i;
    const uint64_t limit = neg ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    uint64_t n = 0;
    for (; i < v.size() && IsDigitIn(v[i], base, digit); ++i)
        n = std::min<uint64_t>(n * static_cast<unsigned>(base) + digit, limit + 1); // no wrap past the limit
    if (i == first || n > limit)
        return false;
    value = neg ? -static_cast<int64_t>(n) : static_cast<int64_t>(n);
    used = i;
    return true;
}

// The decimal number a value starts with, '.' or ',' its decimal mark; `used` tells where it ends. Only a
// value that starts as a number does ("info" is not "inf"); one past the range of a double does not.
bool LeadingReal(std::string_view v, double &value, size_t &used) {
    size_t i = !v.empty() && (v[0] == '-' || v[0] == '+') ? 1 : 0;
    if (i < v.size() && (v[i] == '.' || v[i] == ','))
        ++i;
    if (i >= v.size() || v[i] < '0' || v[i] > '9')
        return false;
    TCString c(v);
    for (size_t k = 0; k < v.size(); ++k)
        if (c[k] == ',')
            c[k] = '.';
    errno = 0;
    char *end = nullptr;
    const double d = std::strtod(c.c_str(), &end);
    if (errno != 0 || end == c.c_str() || !std::isfinite(d))
        return false;
    value = d;
    used = static_cast<size_t>(end - c.c_str());
    return true;
}

bool EndsWord(std::string_view v, size_t at) {
    return at == v.size() || IsBlank(v[at]) || v[at] == ';' || v[at] == '#';
}

// "true" or "false" (in any case) as the value's first word, else a number, non-zero being true.
bool LeadingBool(std::string_view v, bool &value, size_t &used) {
    for (const bool word : {true, false}) {
        const std::string_view name = word ? "true" : "false";
        if (v.size() >= name.size() && EndsWord(v, name.size())) {
            bool same = true;
            for (size_t i = 0; i < name.size(); ++i)
                same = same && LowerChar(v[i]) == name[i];
            if (same) {
                value = word;
                used = name.size();
                return true;
            }
        }
    }
    int64_t n = 0;
    if (!LeadingInteger(v, n, used))
        return false;
    value = n != 0;
    return true;
}

// Whether what follows the first `used` characters of a value is a comment: blanks, then ';' or '#'.
bool CommentFollows(std::string_view v, size_t used) {
    while (used < v.size() && IsBlank(v[used]))
        ++used;
    return used < v.size() && (v[used] == ';' || v[used] == '#');
}

// The first word of a value when a comment follows it after a blank, else the whole value; `used` tells
// where it ends.
std::string_view LeadingWord(std::string_view v, size_t &used) {
    used = 0;
    while (used < v.size() && !IsBlank(v[used]))
        ++used;
    if (used == v.size() || !CommentFollows(v, used))
        used = v.size();
    return v.substr(0, used);
}

// Reads at most `limit` bytes of the file; `more` tells whether the file went on. In pieces, so that a
// small file costs what it holds, straight from the descriptor (no stream buffer between). Only a regular
// file is read (a named pipe in its place is not waited for). On failure `error` holds why (0 for a
// missing file), and `why` says it in the player's words.
bool ReadFilePrefix(const std::string &path, size_t limit, std::string &out, bool &more, int &error,
                    std::string &why) {
    out.clear();
    more = false;
    error = 0;
    std::FILE *file = OpenFileToRead(path, why);
    if (file == nullptr) {
        error = errno == ENOENT || errno == ENOTDIR ? 0 : errno;
        if (error == 0)
            why.clear();
        return false;
    }
    const int fd = fileno(file);
    char buf[16384];
    bool ok = true;
    while (out.size() <= limit) {
        const ssize_t n = read(fd, buf, sizeof(buf));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            if (!ok)
                error = errno;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    std::fclose(file);
    if (!ok) {
        out.clear();
        why = std::strerror(error);
    }
    if (out.size() > limit) {
        more = true;
        out.resize(limit);
    }
    return ok;
}
} // namespace

size_t TIniFile::HashName(std::string_view s) {
    // Eight characters at a time: names that differ only in the case of letters differ only in the
    // 0x20 bit of those letters, which is set in every character hashed.
    constexpr uint64_t Fold = 0x2020202020202020ull;
    auto mix = [](uint64_t h, uint64_t word) {
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 31);
    };
    uint64_t h = 1469598103934665603ull ^ s.size();
    const char *p = s.data();
    size_t left = s.size();
    for (; left >= 8; p += 8, left -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = mix(h, word | Fold);
    }
    if (left > 0) {
        uint64_t word = 0;
        std::memcpy(&word, p, left);
        h = mix(h, word | Fold);
    }
    return static_cast<size_t>(mix(h, 0));
}

bool TIniFile::SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    if (a == b)
        return true; // the usual case, without a look at each character
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i]))
            return false;
    return true;
}

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
    bool more = false;
    if (ReadFilePrefix(path_, MaxIniFileSize, text_, more, readError_, readFailure_))
        Take(more);
}

TIniFile::TIniFile(std::string path, std::string_view text)
    : path_(std::move(path)), text_(text.substr(0, MaxIniFileSize)) {
    Take(text.size() > MaxIniFileSize);
}

void TIniFile::Take(bool more) {
    loaded_ = true;
    // An editor's UTF-16 (or UTF-32) text reads as no key at all: it is said, not taken for an empty file.
    // After UTF-8 marks too (which are written back as they were, so a text written reads the same way).
    const size_t start = AfterUtf8Marks(text_);
    if (text_.compare(start, 2, "\xFF\xFE") == 0 || text_.compare(start, 2, "\xFE\xFF") == 0) {
        wide_ = true;
        text_.clear();
        return;
    }
    if (more) {
        // The part line cut by the limit is not read either.
        truncated_ = true;
        size_t lastBreak = text_.find_last_of("\r\n");
        text_.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
    }
    Parse(AfterUtf8Marks(text_)); // the text may have been cut within the marks
}

void TIniFile::Parse(size_t from) {
    const std::string_view all(text_);
    auto span = [&](std::string_view part) {
        return Span{static_cast<uint32_t>(part.data() - all.data()), static_cast<uint32_t>(part.size())};
    };
    const size_t lines = LinesIn(all.substr(from)) + 1;
    entries_.reserve(std::min(lines, MostReservedEntries));
    lines_.reserve(std::min(lines, MostReservedEntries));
    Grow(entrySlots_, std::min(lines, MostReservedEntries), [&](uint32_t) { return size_t{0}; });
    marks_ = static_cast<uint32_t>(from);
    uint32_t current = UINT32_MAX; // no section yet
    bool skipping = false;         // under a section name too long to read: its lines are not read
    LineEnd ends = LineEnd::None;  // how the line read ends
    // How many lines end each way, and the line each way was first seen on.
    size_t endCount[4] = {}, endFirst[4] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};
    auto mark = [&](LineKind kind, uint32_t index, std::string_view raw) {
        lines_.push_back({kind, ends, index, span(raw)});
        sections_[current].lastLine = static_cast<uint32_t>(lines_.size() - 1);
    };
    size_t pos = from, cr = from, lf = from;
    while (pos < all.size()) {
        const size_t end = NextLineBreak(all, pos, cr, lf);
        const std::string_view raw(all.data() + pos, end - pos);
        const std::string_view line = Trim(raw);
        pos = end + 1;
        if (end == all.size()) {
            ends = LineEnd::None;
        } else if (all[end] == '\n') {
            ends = LineEnd::LF;
        } else if (pos < all.size() && all[pos] == '\n') {
            ends = LineEnd::CRLF;
            ++pos;
        } else {
            ends = LineEnd::CR;
        }
        const auto way = static_cast<size_t>(ends);
        ++endCount[way];
        endFirst[way] = std::min(endFirst[way], lines_.size());
        // A line the game does not read stays as the player wrote it.
        auto keep = [&] { lines_.push_back({LineKind::Kept, ends, 0, span(raw)}); };
        if (line.size() > 0 && line[0] == '[') {
            size_t close = line.find(']');
            const std::string_view name =
                Trim(line.substr(1, close == std::string_view::npos ? close : close - 1));
            skipping = name.size() > MaxIniItemLength;
            if (skipping) {
                // The keys under it belong to no section the game knows.
                ++dropped_;
                keep();
                continue;
            }
            const Section *found = FindSection(name);
            current =
                found != nullptr ? static_cast<uint32_t>(found - sections_.data()) : AddSection(span(name));
            mark(LineKind::Header, current, raw);
            continue;
        }
        size_t eq = line.find('=');
        if (skipping || line.empty() || line[0] == ';' || line[0] == '#' || eq == std::string_view::npos ||
            current == UINT32_MAX) {
            keep();
            continue;
        }
        const std::string_view key = Trim(std::string_view(line.data(), eq));
        const std::string_view value = Trim(std::string_view(line.data() + eq + 1, line.size() - eq - 1));
        if (key.size() > MaxIniItemLength || value.size() > MaxIniItemLength) {
            ++dropped_;
            keep();
            continue;
        }
        // A repeated key: the last value counts, and its line is the one the game changes; the lines
        // before it are kept as they are.
        const auto before = static_cast<uint32_t>(entries_.size());
        const uint32_t e = Set(current, span(key), span(value));
        if (e < before)
            lines_[entries_[e].line].kind = LineKind::Kept;
        mark(LineKind::Key, e, raw);
        entries_[e].line = static_cast<uint32_t>(lines_.size() - 1);
        entries_[e].file = entries_[e].value;
    }
    for (Section &s : sections_)
        s.fromFile = static_cast<uint32_t>(s.entries.size());
    // The lines the game adds end as most of the file's lines do; of ways as common, the one seen first.
    for (const LineEnd way : {LineEnd::LF, LineEnd::CR, LineEnd::CRLF}) {
        const auto w = static_cast<size_t>(way), best = static_cast<size_t>(newLineEnd_);
        if (endCount[w] > endCount[best] || (endCount[w] == endCount[best] && endFirst[w] < endFirst[best]))
            newLineEnd_ = way;
    }
}

TIniFile::Span TIniFile::Keep(std::string_view s) {
    const Span kept{static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(s.size())};
    text_.append(s);
    // Keys and values cannot hold line breaks; a value that did would add lines to the file.
    if (HasLineBreak(s))
        for (size_t i = kept.at; i < text_.size(); ++i)
            if (text_[i] == '\r' || text_[i] == '\n')
                text_[i] = ' ';
    return kept;
}

void TIniFile::Grow(std::vector<uint32_t> &slots, size_t items, auto &&hashOf) {
    if (items * 2 < slots.size())
        return;
    size_t size = 16;
    while (size <= items * 2)
        size *= 2;
    std::vector<uint32_t> old(size, 0);
    old.swap(slots);
    for (uint32_t held : old)
        if (held != 0) {
            size_t at = hashOf(held - 1) & (size - 1);
            while (slots[at] != 0)
                at = (at + 1) & (size - 1);
            slots[at] = held;
        }
}

size_t TIniFile::SectionSlot(std::string_view name, size_t hash) const {
    const size_t mask = sectionSlots_.size() - 1;
    size_t at = hash & mask;
    while (sectionSlots_[at] != 0 && !SameName(View(sections_[sectionSlots_[at] - 1].name), name))
        at = (at + 1) & mask;
    return at;
}

size_t TIniFile::EntrySlot(uint32_t section, std::string_view key, size_t hash) const {
    const size_t mask = entrySlots_.size() - 1;
    size_t at = (hash ^ section * 0x9E3779B9u) & mask;
    for (;; at = (at + 1) & mask) {
        const uint32_t held = entrySlots_[at];
        if (held == 0)
            return at;
        const Entry &e = entries_[held - 1];
        if (e.section == section && SameName(View(e.key), key))
            return at;
    }
}

const TIniFile::Section *TIniFile::FindSection(std::string_view section) const {
    // Callers ask for one section many times over: the same name as the last one found is that section.
    if (lastSection_ < sections_.size() && View(sections_[lastSection_].name) == section)
        return &sections_[lastSection_];
    if (sectionSlots_.empty())
        return nullptr;
    const uint32_t held = sectionSlots_[SectionSlot(section, HashName(section))];
    if (held == 0)
        return nullptr;
    lastSection_ = held - 1;
    return &sections_[held - 1];
}

uint32_t TIniFile::AddSection(Span name) {
    const auto added = static_cast<uint32_t>(sections_.size());
    sections_.push_back({name, {}});
    Grow(sectionSlots_, sections_.size(), [&](uint32_t i) { return HashName(View(sections_[i].name)); });
    sectionSlots_[SectionSlot(View(name), HashName(View(name)))] = added + 1;
    return added;
}

void TIniFile::AddEntry(uint32_t section, Span key, Span value, size_t hash, size_t slot) {
    const auto added = static_cast<uint32_t>(entries_.size());
    entries_.push_back({section, key, value, {}});
    sections_[section].entries.push_back(added);
    const size_t before = entrySlots_.size();
    Grow(entrySlots_, entries_.size(), [&](uint32_t i) {
        const Entry &e = entries_[i];
        return HashName(View(e.key)) ^ e.section * 0x9E3779B9u;
    });
    if (entrySlots_.size() != before) // the slots were made anew: the free one found before has moved
        slot = EntrySlot(section, View(key), hash);
    entrySlots_[slot] = added + 1;
}

uint32_t TIniFile::Set(uint32_t section, Span key, Span value) {
    const size_t hash = HashName(View(key));
    const size_t slot = entrySlots_.empty() ? 0 : EntrySlot(section, View(key), hash);
    if (!entrySlots_.empty() && entrySlots_[slot] != 0) {
        entries_[entrySlots_[slot] - 1].value = value;
        return entrySlots_[slot] - 1;
    }
    AddEntry(section, key, value, hash, slot);
    return static_cast<uint32_t>(entries_.size() - 1);
}

const TIniFile::Entry *TIniFile::Find(std::string_view section, std::string_view key) const {
    const Section *sec = FindSection(section);
    if (sec == nullptr || entrySlots_.empty())
        return nullptr;
    const auto index = static_cast<uint32_t>(sec - sections_.data());
    const uint32_t held = entrySlots_[EntrySlot(index, key, HashName(key))];
    return held == 0 ? nullptr : &entries_[held - 1];
}

bool TIniFile::KeyExists(std::string_view section, std::string_view key) const {
    return Find(section, key) != nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    const Entry *e = Find(section, key);
    return std::string(e ? View(e->value) : def);
}

int64_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int64_t def) const {
    const Entry *e = Find(section, key);
    int64_t value = 0;
    size_t used = 0;
    return e != nullptr && LeadingInteger(View(e->value), value, used) ? value : def;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    const Entry *e = Find(section, key);
    double value = 0;
    size_t used = 0;
    return e != nullptr && LeadingReal(View(e->value), value, used) ? value : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    const Entry *e = Find(section, key);
    bool value = false;
    size_t used = 0;
    return e != nullptr && LeadingBool(View(e->value), value, used) ? value : def;
}

std::string TIniFile::ReadWord(std::string_view section, std::string_view key, std::string_view def) const {
    const Entry *e = Find(section, key);
    size_t used = 0;
    return std::string(e != nullptr ? LeadingWord(View(e->value), used) : def);
}

bool TIniFile::ReadsSame(ValueKind kind, std::string_view a, std::string_view b) {
    size_t used = 0;
    switch (kind) {
    case ValueKind::String:
        break;
    case ValueKind::Word:
        return LeadingWord(a, used) == LeadingWord(b, used);
    case ValueKind::Integer: {
        int64_t x = 0, y = 0;
        return LeadingInteger(a, x, used) && LeadingInteger(b, y, used) && x == y;
    }
    case ValueKind::Real: {
        // The game holds its reals as floats: a file's "1.2" is the float the game writes as "1.2".
        double x = 0, y = 0;
        return LeadingReal(a, x, used) && LeadingReal(b, y, used) &&
               static_cast<float>(x) == static_cast<float>(y);
    }
    case ValueKind::Bool: {
        bool x = false, y = false;
        return LeadingBool(a, x, used) && LeadingBool(b, y, used) && x == y;
    }
    }
    return a == b;
}

size_t TIniFile::KeptAfter(ValueKind kind, std::string_view file, std::string_view value) {
    // A string is all of its value: only the blanks after it stay.
    size_t used = 0;
    bool read = false;
    if (kind == ValueKind::Word) {
        read = LeadingWord(file, used).size() < file.size();
    } else if (kind == ValueKind::Integer) {
        int64_t n = 0;
        read = LeadingInteger(file, n, used);
    } else if (kind == ValueKind::Real) {
        double d = 0;
        read = LeadingReal(file, d, used);
    } else if (kind == ValueKind::Bool) {
        bool b = false;
        read = LeadingBool(file, b, used);
    }
    // A comment after the old number or word stays after the new one, if the line still reads as the new
    // value (what is not a comment goes with the old number).
    if (!read || !CommentFollows(file, used))
        return file.size();
    std::string line(value);
    line.append(file.substr(used));
    return ReadsSame(kind, Trim(line), value) ? used : file.size();
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Put(section, key, value, ValueKind::String);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
    char buf[24];
    std::snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(value));
    Put(section, key, buf, ValueKind::Integer);
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, float value) {
    // The shortest decimal that reads back as the same float: a slider's 0.4 is written "0.4", not as the
    // nine digits of the nearest double.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), value);
    Put(section, key, ec == std::errc() ? std::string_view(buf, static_cast<size_t>(end - buf)) : "0",
        ValueKind::Real);
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    Put(section, key, value ? "1" : "0", ValueKind::Bool);
}

void TIniFile::WriteWord(std::string_view section, std::string_view key, std::string_view value) {
    Put(section, key, value, ValueKind::Word);
}

void TIniFile::Put(std::string_view section, std::string_view key, std::string_view value, ValueKind kind) {
    // Names are looked up as they will be written: copies only of those that hold a line break.
    if (HasLineBreak(section) || HasLineBreak(key)) {
        Put(OneLine(section), OneLine(key), value, kind);
        return;
    }
    const Section *found = FindSection(section);
    const uint32_t index =
        found != nullptr ? static_cast<uint32_t>(found - sections_.data()) : AddSection(Keep(section));
    // One look-up finds the key, or where it goes.
    const size_t hash = HashName(key);
    const size_t slot = entrySlots_.empty() ? 0 : EntrySlot(index, key, hash);
    if (!entrySlots_.empty() && entrySlots_[slot] != 0) {
        Entry &old = entries_[entrySlots_[slot] - 1];
        if (old.line == UINT32_MAX) { // a key new to the file
            if (View(old.value) != value)
                old.value = Keep(value);
            return;
        }
        // The value the file's line reads as is no change, whatever its form there.
        const bool same = !HasLineBreak(value) && ReadsSame(kind, View(old.file), value);
        old.changed = !same;
        if (same) {
            old.value = old.file;
            return;
        }
        if (View(old.value) != value)
            old.value = Keep(value);
        old.kept = static_cast<uint32_t>(KeptAfter(kind, View(old.file), View(old.value)));
        return;
    }
    const Span keyKept = Keep(key);
    AddEntry(index, keyKept, Keep(value), hash, slot);
}

std::string TIniFile::Text() const {
    static constexpr std::string_view Ends[] = {"", "\n", "\r", "\r\n"};
    const std::string_view newEnd = Ends[static_cast<size_t>(newLineEnd_)];
    // The sections whose new keys follow one of the file's lines, by that line; the sections the file
    // did not have come at the end.
    std::vector<std::pair<uint32_t, uint32_t>> newKeysAfter;
    size_t size = text_.size() + lines_.size() * 2;
    for (uint32_t i = 0; i < sections_.size(); ++i) {
        const Section &s = sections_[i];
        if (s.entries.size() > s.fromFile && s.lastLine != UINT32_MAX)
            newKeysAfter.emplace_back(s.lastLine, i);
        size += s.name.size + 6; // "[", "]\r\n" and the empty line after a new section
        for (uint32_t e : s.entries)
            size += entries_[e].key.size + entries_[e].value.size + 3;
    }
    std::sort(newKeysAfter.begin(), newKeysAfter.end());
    std::string out;
    out.reserve(size);
    out.append(text_, 0, marks_);
    // Only the file's last line may have no end: a line the game adds after it ends it first.
    bool unended = false;
    auto startLine = [&] {
        if (unended)
            out.append(newEnd);
    };
    auto endLine = [&](std::string_view end) {
        out.append(end);
        unended = end.empty();
    };
    auto putKey = [&](uint32_t e, std::string_view end) {
        startLine();
        out.append(View(entries_[e].key));
        out += '=';
        out.append(View(entries_[e].value));
        endLine(end);
    };
    auto next = newKeysAfter.begin();
    for (uint32_t i = 0; i < lines_.size(); ++i) {
        const Line &line = lines_[i];
        const std::string_view end = Ends[static_cast<size_t>(line.end)];
        if (line.kind == LineKind::Key && entries_[line.index].changed) {
            // All of the line but the old value.
            const Entry &e = entries_[line.index];
            const size_t at = e.file.at - line.raw.at;
            startLine();
            out.append(View(line.raw).substr(0, at));
            out.append(View(e.value));
            out.append(View(line.raw).substr(at + e.kept));
            endLine(end);
        } else {
            startLine();
            out.append(View(line.raw));
            endLine(end);
        }
        for (; next != newKeysAfter.end() && next->first == i; ++next) {
            const Section &s = sections_[next->second];
            for (size_t k = s.fromFile; k < s.entries.size(); ++k)
                putKey(s.entries[k], newEnd);
        }
    }
    for (const Section &s : sections_)
        if (s.lastLine == UINT32_MAX) {
            startLine();
            out += '[';
            out.append(View(s.name));
            out += ']';
            endLine(newEnd);
            for (uint32_t e : s.entries)
                putKey(e, newEnd);
            out.append(newEnd);
        }
    return out;
}

std::string TIniFile::FileWritten() const {
    return FileBehindLinks(path_);
}

bool TIniFile::UpdateFile(std::string *why) const {
    const std::string text = Text();
    // A file the game could not read back whole is not written.
    if (text.size() > MaxIniFileSize) {
        if (why != nullptr)
            *why = "it would grow past the " + std::to_string(MaxIniFileSize / 1024) + " KB the game reads";
        errno = EFBIG;
        return false;
    }
    return WriteFileAtomic(FileWritten(), text.data(), text.size(), why);
}
