// A small INI file reader and writer: sections and keys are found ignoring case, values are kept as
// text. Changes are written back with `UpdateFile`, through a temporary file and a rename.
//
// The file is outside input: lines may end in CR, LF or CR LF, a leading UTF-8 byte-order mark is
// skipped, only the first MaxIniFileSize bytes are read (`Truncated` tells), and a line whose key or
// value is longer than MaxIniItemLength is dropped. Look-ups are hashed, so a file of many keys costs
// no more than reading it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

constexpr size_t MaxIniFileSize = 1 << 20;
constexpr size_t MaxIniItemLength = 4096;

class TIniFile {
public:
    explicit TIniFile(std::string path);

    const std::string &Path() const { return path_; }
    bool Loaded() const { return loaded_; }
    // The file was longer than MaxIniFileSize: what follows the last whole line before the limit was
    // not read.
    bool Truncated() const { return truncated_; }
    // Lines dropped for an over-long key or value.
    size_t DroppedLines() const { return dropped_; }

    bool KeyExists(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // A value that is not a whole number (decimal, or hexadecimal with "0x" or "$") gives the default.
    int64_t ReadInteger(std::string_view section, std::string_view key, int64_t def) const;
    // Accepts '.' or ',' as the decimal mark; anything unreadable gives the default.
    double ReadFloat(std::string_view section, std::string_view key, double def) const;
    // "1"/"0", or any number (non-zero is true), or "true"/"false".
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int64_t value);
    void WriteFloat(std::string_view section, std::string_view key, double value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // The whole file as text.
    std::string Text() const;
    bool UpdateFile() const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    // Names compared without regard to ASCII case, looked up without making lower-case copies.
    struct NoCaseHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const;
    };
    struct NoCaseEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using NameIndex = std::unordered_map<std::string, size_t, NoCaseHash, NoCaseEqual>;
    struct Section {
        std::string name;
        std::vector<Entry> entries; // in file order
        NameIndex index;            // key -> entry
    };
    Section *FindSection(std::string_view section);
    const Section *FindSection(std::string_view section) const;
    Section &AddSection(std::string_view section, size_t expectedKeys = 0);
    const Entry *Find(std::string_view section, std::string_view key) const;
    void Set(Section &sec, std::string_view key, std::string_view value);
    void Parse(const std::string &text);

    std::string path_;
    std::vector<Section> sections_;                       // in file order
    NameIndex sectionIndex_;                              // name -> section
    mutable size_t lastSection_ = SIZE_MAX;               // the section FindSection found last
    bool loaded_ = false;
    bool truncated_ = false;
    size_t dropped_ = 0;
};
