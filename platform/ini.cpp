#include "platform/ini.h"

#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a]))
        ++a;
    while (b > a && IsBlank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// ASCII lower case by table: names are compared a character at a time on every look-up.
constexpr auto LowerTable = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<size_t>(c)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return t;
}();

char LowerChar(char c) { return LowerTable[static_cast<unsigned char>(c)]; }

bool HasLineBreak(std::string_view s) {
    return std::memchr(s.data(), '\r', s.size()) != nullptr || std::memchr(s.data(), '\n', s.size()) != nullptr;
}

// The LF line breaks of a text.
size_t LinesIn(std::string_view s) {
    size_t n = 0;
    for (const char *p = s.data(), *end = s.data() + s.size();
         (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr; ++p)
        ++n;
    return n;
}
constexpr size_t MostReservedKeys = 256; // room made ahead for a section's keys

// The first CR or LF at or after `from`, or the end. `cr` and `lf` carry the next of each found so far
// between calls, so a whole text costs one pass whatever its lines.
size_t NextLineBreak(std::string_view all, size_t from, size_t &cr, size_t &lf) {
    auto next = [&](char c, size_t &at) {
        if (at != std::string_view::npos && at <= from) {
            const void *p = std::memchr(all.data() + from, c, all.size() - from);
            at = p == nullptr ? std::string_view::npos : static_cast<size_t>(static_cast<const char *>(p) - all.data());
        }
    };
    next('\r', cr);
    next('\n', lf);
    return std::min({cr, lf, all.size()});
}

// Keys and values cannot hold line breaks; a value that did would add lines to the file.
std::string OneLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        out += (c == '\r' || c == '\n') ? ' ' : c;
    return out;
}

// Reads at most `limit` bytes of the file; `more` tells whether the file went on. In pieces, so that a
// small file costs what it holds, straight from the descriptor (no stream buffer between).
bool ReadFilePrefix(const std::string &path, size_t limit, std::string &out, bool &more) {
    out.clear();
    more = false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[16384];
    bool ok = true;
    while (out.size() <= limit) {
        const ssize_t n = read(fd, buf, sizeof(buf));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    if (out.size() > limit) {
        more = true;
        out.resize(limit);
    }
    return ok;
}
} // namespace

size_t TIniFile::NoCaseHash::operator()(std::string_view s) const {
    uint64_t h = 1469598103934665603ull;
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(LowerChar(c))) * 1099511628211ull;
    return static_cast<size_t>(h);
}

bool TIniFile::NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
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
    std::string text;
    bool more = false;
    if (!ReadFilePrefix(path_, MaxIniFileSize, text, more))
        return;
    loaded_ = true;
    if (more) {
        // The part line cut by the limit is not read either.
        truncated_ = true;
        size_t lastBreak = text.find_last_of("\r\n");
        text.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
    }
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    Parse(text);
}

void TIniFile::Parse(const std::string &text) {
    const std::string_view all(text);
    Section *current = nullptr;
    size_t pos = 0, cr = 0, lf = 0;
    size_t roomLeft = LinesIn(all);
    while (pos < all.size()) {
        const size_t end = NextLineBreak(all, pos, cr, lf);
        const std::string_view line = Trim(all.substr(pos, end - pos));
        pos = end + 1;
        if (end < all.size() && all[end] == '\r' && pos < all.size() && all[pos] == '\n')
            ++pos; // CR LF
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            const std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? close : close - 1));
            if (name.size() > MaxIniItemLength) {
                // The keys under a dropped section belong to no section the game knows.
                ++dropped_;
                current = nullptr;
                continue;
            }
            current = FindSection(name);
            if (current == nullptr) {
                // Room for the keys ahead, out of no more than the file's lines in all.
                const size_t room = std::min(roomLeft, MostReservedKeys);
                roomLeft -= room;
                current = &AddSection(name, room);
            }
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || current == nullptr)
            continue;
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        if (key.size() > MaxIniItemLength || value.size() > MaxIniItemLength) {
            ++dropped_;
            continue;
        }
        Set(*current, key, value); // a repeated key: the last one counts
    }
}

TIniFile::Section *TIniFile::FindSection(std::string_view section) {
    return const_cast<Section *>(std::as_const(*this).FindSection(section));
}

const TIniFile::Section *TIniFile::FindSection(std::string_view section) const {
    // Callers ask for one section many times over: the same name as the last one found is that section.
    if (lastSection_ < sections_.size() && sections_[lastSection_].name == section)
        return &sections_[lastSection_];
    auto it = sectionIndex_.find(section);
    if (it == sectionIndex_.end())
        return nullptr;
    lastSection_ = it->second;
    return &sections_[it->second];
}

TIniFile::Section &TIniFile::AddSection(std::string_view section, size_t expectedKeys) {
    sectionIndex_.emplace(std::string(section), sections_.size());
    sections_.push_back({std::string(section), {}, {}});
    Section &added = sections_.back();
    added.entries.reserve(expectedKeys);
    added.index.reserve(expectedKeys);
    return added;
}

void TIniFile::Set(Section &sec, std::string_view key, std::string_view value) {
    auto it = sec.index.find(key);
    if (it != sec.index.end()) {
        sec.entries[it->second].value = value;
        return;
    }
    sec.index.emplace(std::string(key), sec.entries.size());
    sec.entries.push_back({std::string(key), std::string(value)});
}

const TIniFile::Entry *TIniFile::Find(std::string_view section, std::string_view key) const {
    const Section *sec = FindSection(section);
    if (sec == nullptr)
        return nullptr;
    auto it = sec->index.find(key);
    return it == sec->index.end() ? nullptr : &sec->entries[it->second];
}

bool TIniFile::KeyExists(std::string_view section, std::string_view key) const {
    return Find(section, key) != nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    const Entry *e = Find(section, key);
    return e ? e->value : std::string(def);
}

int64_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int64_t def) const {
    const Entry *e = Find(section, key);
    if (e == nullptr)
        return def;
    std::string v = e->value;
    if (v.empty())
        return def;
    int base = 10;
    size_t start = 0;
    bool neg = false;
    if (v[0] == '-' || v[0] == '+') {
        neg = v[0] == '-';
        start = 1;
    }
    if (v.compare(start, 1, "$") == 0) {
        base = 16;
        start += 1;
    } else if (v.size() > start + 1 && v[start] == '0' && (v[start + 1] == 'x' || v[start + 1] == 'X')) {
        base = 16;
        start += 2;
    }
    if (start >= v.size() || v[start] == '-' || v[start] == '+' || v[start] == ' ')
        return def;
    errno = 0;
    char *end = nullptr;
    long long n = std::strtoll(v.c_str() + start, &end, base);
    if (errno != 0 || end == v.c_str() + start || *end != 0)
        return def;
    // Values past 32 bits are no whole number the game can hold.
    if (n > INT32_MAX || n < -static_cast<long long>(INT32_MAX) - 1)
        return def;
    return neg ? -n : n;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    const Entry *e = Find(section, key);
    if (e == nullptr || e->value.empty())
        return def;
    std::string v = e->value;
    for (char &c : v)
        if (c == ',')
            c = '.';
    errno = 0;
    char *end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    if (errno != 0 || end == v.c_str() || *end != 0 || d != d)
        return def;
    return d;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    const Entry *e = Find(section, key);
    if (e == nullptr)
        return def;
    if (NoCaseEqual{}(e->value, "true"))
        return true;
    if (NoCaseEqual{}(e->value, "false"))
        return false;
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Copies only of what holds a line break.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        WriteString(OneLine(section), OneLine(key), OneLine(value));
        return;
    }
    Section *sec = FindSection(section);
    if (sec == nullptr)
        sec = &AddSection(section);
    Set(*sec, key, value);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
    char buf[24];
    std::snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(value));
    WriteString(section, key, buf);
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.9g", value); // enough digits to read back the same f32
    WriteString(section, key, buf);
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string TIniFile::Text() const {
    std::string out;
    for (const auto &s : sections_) {
        out += "[" + s.name + "]\r\n";
        for (const auto &e : s.entries)
            out += e.key + "=" + e.value + "\r\n";
        out += "\r\n";
    }
    return out;
}

bool TIniFile::UpdateFile() const {
    std::string text = Text();
    return WriteFileAtomic(path_, text.data(), text.size());
}
