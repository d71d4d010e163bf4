// Files and folders: the game's paths use '\' and may differ in case from the names on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Turns a game path ("data\Saves\01.save") into a Linux path, resolving each component
// case-insensitively against what exists on disk. Components that do not exist keep their spelling.
std::string NativePath(const std::string &gamePath);
// Folder of the running program, ending in '/'.
std::string ExecutableDir();
std::string ExecutablePath();

bool FileExists(const std::string &path);
bool DirExists(const std::string &path);
bool MakeDir(const std::string &path);     // creates one folder; true when it exists afterwards
bool MakeDirs(const std::string &path);    // creates the whole chain
bool DeleteFile(const std::string &path);
int64_t FileSize(const std::string &path); // -1 when missing
bool ReadWholeFile(const std::string &path, std::vector<uint8_t> &out);
// Lists the plain files of a folder (names only), sorted by name.
std::vector<std::string> ListFiles(const std::string &dir);

// Writes a temporary file beside the target and renames it over the target, so a failure never
// leaves half a file behind. False when anything failed (the target is then unchanged).
bool WriteFileAtomic(const std::string &path, const void *data, size_t size);

// For fatal-signal handlers: open, write, close with raw system calls only.
void WriteFileFromSignal(const char *path, const char *data, size_t size);
