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
bool FolderReadable(const std::string &path); // its entries can be listed
bool MakeDir(const std::string &path);     // creates one folder; true when it exists afterwards
bool MakeDirs(const std::string &path);    // creates the whole chain
bool DeleteFile(const std::string &path);
int64_t FileSize(const std::string &path); // -1 when missing
bool ReadWholeFile(const std::string &path, std::vector<uint8_t> &out);
// Lists the plain files of a folder (names only), sorted by name.
std::vector<std::string> ListFiles(const std::string &dir);

// Writes a temporary file beside the target ("<target>.tmp<process id>") and renames it over the
// target, so a failure never leaves half a file behind. The new file keeps the old one's permissions,
// and the folder is synced after the rename so that the new name survives a power cut. False when
// anything failed (the target is then unchanged).
bool WriteFileAtomic(const std::string &path, const void *data, size_t size);
// Removes the temporary files of WriteFileAtomic that a killed process left in `dir`: names ending in
// ".tmp" and the id of a process that no longer runs. Returns how many were removed.
int RemoveStaleTempFiles(const std::string &dir);

// True when a file can be created in the folder (which must exist).
bool FolderWritable(const std::string &dir);
// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; ends in '/'.
// Empty when neither is known.
std::string UserDataHome();

// For fatal-signal handlers: open, write, close with raw system calls only.
void WriteFileFromSignal(const char *path, const char *data, size_t size);
