// A small INI file reader and writer: sections and keys are found ignoring case, values are kept as
// text. Changes are written back with `UpdateFile`, through a temporary file and a rename.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(std::string path);

    const std::string &Path() const { return path_; }
    bool Loaded() const { return loaded_; }

    bool KeyExists(const std::string &section, const std::string &key) const;
    std::string ReadString(const std::string &section, const std::string &key, const std::string &def) const;
    // A value that is not a whole number (decimal, or hexadecimal with "0x" or "$") gives the default.
    int64_t ReadInteger(const std::string &section, const std::string &key, int64_t def) const;
    // Accepts '.' or ',' as the decimal mark; anything unreadable gives the default.
    double ReadFloat(const std::string &section, const std::string &key, double def) const;
    // "1"/"0", or any number (non-zero is true), or "true"/"false".
    bool ReadBool(const std::string &section, const std::string &key, bool def) const;

    void WriteString(const std::string &section, const std::string &key, const std::string &value);
    void WriteInteger(const std::string &section, const std::string &key, int64_t value);
    void WriteFloat(const std::string &section, const std::string &key, double value);
    void WriteBool(const std::string &section, const std::string &key, bool value);

    // The whole file as text.
    std::string Text() const;
    bool UpdateFile() const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Entry *Find(const std::string &section, const std::string &key) const;
    std::string path_;
    std::vector<Section> sections_;
    bool loaded_ = false;
};
