// Builds the game's data archives ("paks") from named byte runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PakFile {
    std::string Name; // stored in capital letters; a bare file name of at most 35 characters
    std::vector<uint8_t> Bytes;
};

// The whole pak image: count, scrambled directory, then the entries' bytes in the given order.
// False (with a message in `error` when given) for a name that is empty, too long or has a folder,
// or when the pak would not fit the format's 32-bit offsets.
bool BuildPak(const std::vector<PakFile> &files, std::vector<uint8_t> &out, std::string *error = nullptr);
// Builds the pak and writes it to `path` (a Linux path) through a temporary file.
bool WritePak(const std::string &path, const std::vector<PakFile> &files, std::string *error = nullptr);
// Packs every plain file of `folder` (not its sub-folders), in file-name order, into the pak `path`.
bool WritePakFromFolder(const std::string &path, const std::string &folder, std::string *error = nullptr,
                        size_t *fileCount = nullptr);
// The name as stored in a pak: ASCII letters in capitals.
std::string PakEntryName(const std::string &name);
