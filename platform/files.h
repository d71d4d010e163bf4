// Files and folders: the game's paths use '\' and may differ in case from the names on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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
// True when anything has the name: a file, a folder, a pipe, or a link (even one that leads nowhere).
bool NameTaken(const std::string &path);
bool FolderReadable(const std::string &path); // its entries can be listed
bool MakeDir(const std::string &path);        // creates one folder; true when it exists afterwards
bool MakeDirs(const std::string &path);       // creates the whole chain
bool DeleteFile(const std::string &path);
int64_t FileSize(const std::string &path); // -1 when missing
// True when a regular file is at the path and is marked read-only (no write permission for anyone), or
// cannot be written by this user: the player keeps it as it is.
bool FileReadOnly(const std::string &path);
// Opens the file at Path (a Linux path) to read, in binary, only when it is a regular file: it is opened
// without waiting and its kind checked before anything is read, so a named pipe, a device or a folder put
// in its place cannot hold the game up. Null when it is no regular file or cannot be opened; `Why` then
// says what is wrong in the player's words ("it is a named pipe, not a file", "No such file or
// directory").
std::FILE *OpenFileToRead(const std::string &Path, std::string &Why);
// For tests: called between the look at what stands at a path and its open, where another program may put
// something else in its place. Null for none.
void SetBeforeOpenToRead(void (*hook)(const std::string &path));
// Reads the whole of a regular file (opened as OpenFileToRead does); false when it is none or cannot be
// read, and `why`, when given, says why.
bool ReadWholeFile(const std::string &path, std::vector<uint8_t> &out, std::string *why = nullptr);
// Reading a file the player or another program may have written, up to a limit: the files the game
// keeps small (saved heroes, play lists) are read no further than the largest the game writes, however
// large the file on disk has become, so a damaged or hostile file costs neither time nor memory.
enum class TBoundedRead {
    Read,    // the whole file is in `Out`
    Cut,     // the file holds more than the limit: `Out` holds its first Limit bytes
    Missing, // no regular file at the path
    Failed,  // the file could not be read
};

// Reads at most Limit bytes of the regular file at Path (a Linux path) into Out. Only a regular file is
// opened, and without waiting, so a pipe or a device put in its place cannot hold the game up.
TBoundedRead ReadBoundedFile(const std::string &Path, size_t Limit, std::vector<uint8_t> &Out);
// Lists the plain files of a folder (names only), sorted by name.
std::vector<std::string> ListFiles(const std::string &dir);

// Writes a temporary file beside the target (".duskvorth-<process id>-<number>.tmp") and renames it
// over the target, so a failure never leaves half a file behind. The new file keeps the old one's
// permissions, and the folder is synced after the rename so that the new name survives a power cut. False
// when anything failed (the target is then unchanged, and errno tells why).
bool WriteFileAtomic(const std::string &path, const void *data, size_t size);
// The same for a file written piece by piece: the pieces go to the temporary file, and Commit renames it
// over the target. A writer destroyed without a successful Commit removes its temporary file.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;
    bool Open(const std::string &path);
    bool Append(const void *data, size_t size);
    // Writes over bytes already appended (a header whose sizes are known at the end).
    bool Overwrite(uint64_t offset, const void *data, size_t size);
    bool Commit();
    uint64_t Size() const { return size_; }

private:
    bool WriteAt(uint64_t offset, const void *data, size_t size);
    std::string path_, tmp_;
    int fd_ = -1;
    bool ok_ = false;
    uint64_t size_ = 0;
};
// Removes the temporary files of WriteFileAtomic that a killed process left in `dir`: only names the
// game gives them (its prefix, a process id, a number, ".tmp") whose process no longer runs; any other
// file is the player's. Returns how many were removed.
int RemoveStaleTempFiles(const std::string &dir);

// True when a file can be created in the folder (which must exist).
bool FolderWritable(const std::string &dir);
// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; ends in '/'.
// Empty when neither is known.
std::string UserDataHome();

// The file a path names once the symbolic links on the way are followed (the path itself when it is no
// link, or names a file not made yet): replacing that file keeps the links.
std::string FileBehindLinks(const std::string &path);

// For fatal-signal handlers: open, write, close with raw system calls only; only a regular file (or a new
// one) is written, a read-only one is left as it is, and nothing waits for a reader. True when the whole
// file was written.
bool WriteFileFromSignal(const char *path, const char *data, size_t size);
