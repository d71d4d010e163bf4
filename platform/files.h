// Files and folders: the game's paths use '\' and may differ in case from the names on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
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
// True when a regular file (not a link) is at the path and is marked read-only (no write permission for
// anyone), or cannot be written by this user: the player keeps it as it is.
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

// The one way the game writes a file: a temporary file (".duskvorth-<process id>-<number>.tmp") is made
// new beside the target, never through a link nor over anything (a name already taken is passed over for
// the next number), written, and renamed over the target, so a failure never leaves half a file behind.
// What stands at the target's name decides: nothing, or a link, is replaced by the new file (the file a
// link names is left as it was: a caller that wants a link written through passes the file it names); a
// file is replaced, its permissions kept; a file the player made read-only is kept, and so is a folder,
// a named pipe or a device. The folder is synced after the rename so that the new name survives a power
// cut. False when anything failed (the target is then unchanged, and errno tells why); `why`, when
// given, says it in the player's words ("it is read-only", "it is a folder, not a file", "No space left
// on device").
bool WriteFileAtomic(const std::string &path, const void *data, size_t size, std::string *why = nullptr);
// The same for a new file of a numbered series (a new hero's save, a screenshot): written in `folder`
// and put in place as CommitAsNew puts it; `placed` gets the path it took.
bool WriteNewFileAtomic(const std::string &folder, const std::function<std::string(int)> &Names,
                        const void *data, size_t size, std::string &placed, std::string *why = nullptr);
// For tests: called just before a file is put in place under a name of a numbered series (the name
// given), where another program may take that name. Null for none.
void SetBeforePutAsNew(void (*hook)(const std::string &path));
// The same for a file written piece by piece: the pieces go to the temporary file, and Commit renames it
// over the target. A writer destroyed without a successful Commit removes its temporary file. The
// temporary file is locked while it is written, so that a game started meanwhile leaves it alone.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;
    bool Open(const std::string &path);
    // For a new file of a numbered series, whose name is chosen by CommitAsNew: the temporary file is
    // made in `folder`.
    bool OpenNew(const std::string &folder);
    bool Append(const void *data, size_t size);
    // Writes over bytes already appended (a header whose sizes are known at the end).
    bool Overwrite(uint64_t offset, const void *data, size_t size);
    bool Commit();
    // Puts a file opened with OpenNew in place under the first of Names(0), Names(1), ... (paths in its
    // folder) that nothing holds at the instant it is put there: it never replaces anything, also when
    // another program (another copy of the game) takes a name between the look at it and the rename.
    // `Placed` gets the number of the name taken.
    bool CommitAsNew(const std::function<std::string(int)> &Names, int &Placed);
    uint64_t Size() const { return size_; }
    // The file's path once committed (CommitAsNew's choice).
    const std::string &Path() const { return path_; }
    // Why Open, Append, Overwrite or Commit failed, in the player's words (as WriteFileAtomic's `why`).
    const std::string &Failure() const { return failure_; }

private:
    // Makes the temporary file in `folder`, with the permissions of the file it replaces when given.
    bool OpenTemp(std::string_view folder, const struct stat *replaced);
    bool WriteAt(uint64_t offset, const void *data, size_t size);
    std::string path_, tmp_, failure_;
    int fd_ = -1;
    bool ok_ = false;
    uint64_t size_ = 0;
};
// Removes the temporary files of WriteFileAtomic that a killed run left in `dir`: a regular file of this
// user under a name exactly as the game gives one (its prefix, a process id and a number without leading
// zeros, ".tmp") that no running game writes: its process has ended, or (the id now another program's)
// nobody holds it locked and it has not changed for 10 seconds. Any other file, and any link, is the
// player's. Returns how many were removed.
int RemoveStaleTempFiles(const std::string &dir);

// True when a file can be created in the folder (which must exist): a temporary file is made there, as
// WriteFileAtomic makes one, and removed.
bool FolderWritable(const std::string &dir);
// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; ends in '/'.
// Empty when neither is known.
std::string UserDataHome();

// The file a path names once the symbolic links on the way are followed (the path itself when it is no
// link, or names a file not made yet): replacing that file keeps the links.
std::string FileBehindLinks(const std::string &path);

// For fatal-signal handlers: WriteFileAtomic's way and rules (a temporary file made new beside the file,
// renamed over it; a link replaced, a read-only file, a folder or a pipe kept) with plain system calls
// only, and nothing waits for a reader. True when the whole file was written and put in place; else the
// file at `path` is as it was.
bool WriteFileFromSignal(const char *path, const char *data, size_t size);
