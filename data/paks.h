// The data archives ("paks"): three files of named entries, opened once and read through one shared
// stream per archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A read-only file stream.
class TFileStream {
public:
    TFileStream() = default;
    ~TFileStream();
    TFileStream(const TFileStream &) = delete;
    TFileStream &operator=(const TFileStream &) = delete;

    // False when there is no regular file to read at the path; `why`, when given, then says why.
    bool Open(const std::string &path, std::string *why = nullptr);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    // Reads up to n bytes; returns how many were read.
    size_t Read(void *out, size_t n);
    bool Seek(uint64_t pos);
    uint64_t Position() const { return pos_; }
    uint64_t Size() const { return size_; }

private:
    FILE *file_ = nullptr;
    uint64_t pos_ = 0;
    uint64_t size_ = 0;
};

struct TPakEntry {
    std::string Name; // capital letters, with extension, no folder (at most 35 characters)
    uint32_t Size = 0;
    uint32_t Offset = 0;
};

struct TPakDir {
    std::vector<TPakEntry> Entries; // in file order
    uint32_t Count = 0;
};

extern TFileStream Pak01Stream, Pak21Stream, Pak25Stream;
extern TPakDir Pak01Dir, Pak21Dir, Pak25Dir;
// The stream of the pak that held the entry found last.
extern TFileStream *PakStream;
// The size of the entry found last by SeekInPaks or SeekMapInPaks.
extern uint32_t PakEntrySize;

// The start value of the directory scrambling key, shared with the pak builder.
constexpr uint8_t PakKeyStart = 0xA7;

void OpenDataPaks();
void CloseDataPaks();
bool SeekInPaks(const std::string &Name);
bool SeekMapInPaks(const std::string &Name, uint32_t &Offset, uint32_t &Size);
void DescramblePakDirectory(const uint8_t *Source, uint8_t *Dest, size_t Count);
void ScramblePakDirectory(const uint8_t *Source, uint8_t *Dest, size_t Count);

// Looks the entry up with SeekInPaks and reads all of its bytes into `out`.
bool ReadPakEntry(const std::string &Name, std::vector<uint8_t> &out);
