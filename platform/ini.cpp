#include "platform/ini.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {
std::string Trim(const std::string &s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n'))
        --b;
    return s.substr(a, b - a);
}

bool SameName(const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Keys and values cannot hold line breaks; a value that did would add lines to the file.
std::string OneLine(const std::string &s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        out += (c == '\r' || c == '\n') ? ' ' : c;
    return out;
}
} // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path_, bytes))
        return;
    loaded_ = true;
    std::string text(bytes.begin(), bytes.end());
    Section *current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            std::string name = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            current = nullptr;
            for (auto &s : sections_)
                if (SameName(s.name, name))
                    current = &s;
            if (current == nullptr) {
                sections_.push_back({name, {}});
                current = &sections_.back();
            }
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || current == nullptr)
            continue;
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        bool replaced = false;
        for (auto &e : current->entries)
            if (SameName(e.key, key)) {
                e.value = value; // a repeated key: the last one counts
                replaced = true;
            }
        if (!replaced)
            current->entries.push_back({key, value});
    }
}

const TIniFile::Entry *TIniFile::Find(const std::string &section, const std::string &key) const {
    for (const auto &s : sections_)
        if (SameName(s.name, section))
            for (const auto &e : s.entries)
                if (SameName(e.key, key))
                    return &e;
    return nullptr;
}

bool TIniFile::KeyExists(const std::string &section, const std::string &key) const {
    return Find(section, key) != nullptr;
}

std::string TIniFile::ReadString(const std::string &section, const std::string &key, const std::string &def) const {
    const Entry *e = Find(section, key);
    return e ? e->value : def;
}

int64_t TIniFile::ReadInteger(const std::string &section, const std::string &key, int64_t def) const {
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

double TIniFile::ReadFloat(const std::string &section, const std::string &key, double def) const {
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

bool TIniFile::ReadBool(const std::string &section, const std::string &key, bool def) const {
    const Entry *e = Find(section, key);
    if (e == nullptr)
        return def;
    if (SameName(e->value, "true"))
        return true;
    if (SameName(e->value, "false"))
        return false;
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string &section, const std::string &key, const std::string &value) {
    Section *sec = nullptr;
    for (auto &s : sections_)
        if (SameName(s.name, section))
            sec = &s;
    if (sec == nullptr) {
        sections_.push_back({OneLine(section), {}});
        sec = &sections_.back();
    }
    for (auto &e : sec->entries)
        if (SameName(e.key, key)) {
            e.value = OneLine(value);
            return;
        }
    sec->entries.push_back({OneLine(key), OneLine(value)});
}

void TIniFile::WriteInteger(const std::string &section, const std::string &key, int64_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteFloat(const std::string &section, const std::string &key, double value) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.9g", value); // enough digits to read back the same f32
    WriteString(section, key, buf);
}

void TIniFile::WriteBool(const std::string &section, const std::string &key, bool value) {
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
