// A small INI file reader and writer: sections and keys are found ignoring case, values are kept as
// text. Changes are written back with `UpdateFile`, through a temporary file and a rename.
//
// The file is outside input: lines may end in CR, LF or CR LF, a leading UTF-8 byte-order mark is
// skipped, only the first MaxIniFileSize bytes are read (`Truncated` tells), a file in UTF-16 is not read
// at all (`WideText` tells), and a line whose key or value is longer than MaxIniItemLength is not read
// (nor the lines under a section name that long). Every line the game does not change stays in the text
// it writes, byte for byte, with its own line end and where it was: comments, blank lines, lines without
// '=', keys before the first section, the lines it did not read, section names as the player wrote them,
// the byte-order mark. A key written with the value its line reads as is no change, whatever the form of
// the value there ("+040 ; louder" for 40); a changed value takes only the place of the old one in its
// line (see Text). Look-ups are hashed, so a file of many keys costs no more than reading it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Room for a settings file the player has kept notes or a long IP book in, with a bound on the memory a
// hostile one can take.
constexpr size_t MaxIniFileSize = 4 << 20;
constexpr size_t MaxIniItemLength = 4096;

class TIniFile {
public:
    explicit TIniFile(std::string path);
    // A file whose text is given, read as the file at `path` would be (the same limits), not from disk.
    TIniFile(std::string path, std::string_view text);

    const std::string &Path() const { return path_; }
    bool Loaded() const { return loaded_; }
    // Why a file that is there could not be read (an errno value: no permission, a folder or a named pipe
    // in its place); 0 when it was read or is missing (a missing file reads as empty). ReadFailure says it
    // in the player's words.
    int ReadError() const { return readError_; }
    const std::string &ReadFailure() const { return readFailure_; }
    // The text starts with a UTF-16 byte-order mark: none of it was read.
    bool WideText() const { return wide_; }
    // The file was longer than MaxIniFileSize: what follows the last whole line before the limit was
    // not read.
    bool Truncated() const { return truncated_; }
    // Lines not read for an over-long key, value or section name (they are kept in the text).
    size_t DroppedLines() const { return dropped_; }

    bool KeyExists(std::string_view section, std::string_view key) const;
    // The whole value (blanks around it aside), a ';' in it too: a name may hold one.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // Numbers are read from the start of the value, as the classic readers of these files read them:
    // what follows the number ("40 ; quieter", "40abc") is no part of it. A value that does not start
    // with a number gives the default.
    // A whole number: a sign, then decimal digits, or hexadecimal ones after "0x" or "$"; one past 32
    // bits gives the default.
    int64_t ReadInteger(std::string_view section, std::string_view key, int64_t def) const;
    // A decimal number, '.' or ',' its decimal mark.
    double ReadFloat(std::string_view section, std::string_view key, double def) const;
    // "true"/"false" in any case, or a whole number (non-zero is true).
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // A value that is one word by its nature (an address, a web address): the word, when a comment
    // follows it after a blank ("192.0.2.7 ; office"); otherwise the whole value, for its reader to refuse
    // ("192.0.2.7 x", "192.0.2.7;x").
    std::string ReadWord(std::string_view section, std::string_view key, std::string_view def) const;

    // Each writes the value as text ("1"/"0" for a boolean, the shortest decimal that reads back as the
    // same float for a real), unless the key's line in the file already reads as that value.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int64_t value);
    void WriteFloat(std::string_view section, std::string_view key, float value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void WriteWord(std::string_view section, std::string_view key, std::string_view value);

    // The whole file as text: the lines of the file as they were, each with its own line end, but for the
    // keys whose value was changed. Such a line keeps all but the old value: its indentation, the key as
    // written there, the blanks around '=', what follows the value (its blanks, and a comment after a
    // number or a word: "Music_Volume = 70 ; quieter"), its line end. New keys and sections end their lines
    // as most of the file's lines end (the first of those as common; CR LF in a file without any).
    std::string Text() const;
    // Writes the text over the file at Path, as WriteFileAtomic writes (a read-only file is kept); a
    // symbolic link is written through: the file it names (FileWritten) is replaced, the link stays. A
    // text past MaxIniFileSize, which the game could not read back whole, is not written. False when it
    // was not written, and `why`, when given, says why in the player's words.
    bool UpdateFile(std::string *why = nullptr) const;
    // The file UpdateFile writes: the one a link at Path names, else Path.
    std::string FileWritten() const;

private:
    // Every name and value is a piece of one text: the file as read, with what is written later added
    // at its end. Items are found through open-addressed tables of indices, so a file costs a few
    // allocations in all, not several per line.
    struct Span {
        uint32_t at = 0, size = 0;
    };
    struct Entry {
        uint32_t section = 0;
        Span key, value;
        Span file;                  // the value in its line of the file
        uint32_t line = UINT32_MAX; // its line in the file (the last, when the file repeats it)
        uint32_t kept = 0;          // a changed value is followed by the file's value from here on
        bool changed = false;       // its value is not the one in the file
    };
    // How a value is read, which decides whether the file's value is the same as one written, and what
    // of the file's value a new one leaves in the line.
    enum class ValueKind : uint8_t { String, Word, Integer, Real, Bool };
    static bool ReadsSame(ValueKind kind, std::string_view a, std::string_view b);
    // Where the part of the file's value that a new value leaves after it starts.
    static size_t KeptAfter(ValueKind kind, std::string_view file, std::string_view value);
    struct Section {
        Span name;
        std::vector<uint32_t> entries;  // indices into entries_, in file order
        uint32_t fromFile = 0;          // how many of the entries have a line in the file; later ones are new
        uint32_t lastLine = UINT32_MAX; // its last header or key line, which its new keys follow
    };
    // The file's lines in order, each as it was read (without its line break): a section header, a key
    // (the line that counts, when the file repeats it), or a line the game does not read.
    enum class LineKind : uint8_t { Kept, Header, Key };
    // How a line ends; only the file's last line may end in none.
    enum class LineEnd : uint8_t { None, LF, CR, CRLF };
    struct Line {
        LineKind kind = LineKind::Kept;
        LineEnd end = LineEnd::None;
        uint32_t index = 0; // of the entry of a key
        Span raw;
    };
    // Spans are always made inside text_.
    std::string_view View(Span s) const { return std::string_view(text_.data() + s.at, s.size); }
    Span Keep(std::string_view s); // adds the text (line breaks made spaces) at the end of text_
    static size_t HashName(std::string_view s);
    static bool SameName(std::string_view a, std::string_view b);
    // The slot of a name in a table: the one holding it, or the empty one where it would go.
    size_t SectionSlot(std::string_view name, size_t hash) const;
    size_t EntrySlot(uint32_t section, std::string_view key, size_t hash) const;
    static void Grow(std::vector<uint32_t> &slots, size_t items, auto &&hashOf);
    const Section *FindSection(std::string_view section) const;
    uint32_t AddSection(Span name);
    const Entry *Find(std::string_view section, std::string_view key) const;
    // The index of the key's entry (a new one when the key was new to the section).
    uint32_t Set(uint32_t section, Span key, Span value);
    // Adds a key not in the section yet, whose free slot a look-up with `hash` found.
    void AddEntry(uint32_t section, Span key, Span value, size_t hash, size_t slot);
    void Put(std::string_view section, std::string_view key, std::string_view value, ValueKind kind);
    void Parse(size_t from);
    void Take(bool more); // the text read, `more` when it went on past the size limit

    std::string path_;
    std::string text_;
    std::vector<Section> sections_;      // in file order
    std::vector<Entry> entries_;         // in the order they were added
    std::vector<uint32_t> sectionSlots_; // section index + 1 per slot, 0 for an empty one
    std::vector<uint32_t> entrySlots_;   // entry index + 1 per slot
    std::vector<Line> lines_;
    uint32_t marks_ = 0;                        // the bytes of byte-order marks before the first line
    LineEnd newLineEnd_ = LineEnd::CRLF;        // how the lines the game adds end
    mutable uint32_t lastSection_ = UINT32_MAX; // the section FindSection found last
    bool loaded_ = false;
    int readError_ = 0;
    std::string readFailure_;
    bool wide_ = false;
    bool truncated_ = false;
    size_t dropped_ = 0;
};
