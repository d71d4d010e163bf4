// Files and folders: the game's paths use '\' and may differ in case from the names on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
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
// Creates one folder; true when it exists afterwards. When not, errno tells why.
bool MakeDir(const std::string &path);
// Creates the whole chain; when the folder is not there afterwards, errno tells why (the first folder of the
// chain that could not be made).
bool MakeDirs(const std::string &path);
bool DeleteFile(const std::string &path);
int64_t FileSize(const std::string &path); // -1 when missing
// True when a regular file (not a link) is at the path and is marked read-only (no write permission for
// anyone), or cannot be written by this user: the player keeps it as it is. `why`, when given, says which
// ("it is read-only", "it is not writable by this user", "it is on a read-only file system").
bool FileReadOnly(const std::string &path, std::string *why = nullptr);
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
// A step the file system cannot do and the file does without (its permissions where none are kept, its
// lock where there are none, a sync) is passed over; the table beside the code lists every step.
// What stands at the target's name decides: nothing, or a link, is replaced by the new file (the file a
// link names is left as it was: a caller that wants a link written through passes the file it names); a
// file is replaced, its permissions kept; a file the player made read-only is kept, and so is a folder,
// a named pipe or a device. The folder is synced after the rename so that the new name survives a power
// cut. False when anything failed (the target is then unchanged, and errno tells why); `why`, when
// given, says it in the player's words ("it is read-only", "it is a folder, not a file", "No space left
// on device").
bool WriteFileAtomic(const std::string &path, const void *data, size_t size, std::string *why = nullptr);
// The same for a new file of a numbered series (a new hero's save, a screenshot): written in `folder`
// and put in place as CommitAsNew puts it; `placed` gets the path it took, or, when it failed, the path
// it would have taken.
bool WriteNewFileAtomic(const std::string &folder, const std::function<std::string(int)> &Names,
                        const void *data, size_t size, std::string &placed, std::string *why = nullptr);
// For tests: called just before a file is put in place under a name of a numbered series (the name
// given), where another program may take that name. Null for none.
void SetBeforePutAsNew(void (*hook)(const std::string &path));
// The same for a file written piece by piece: the pieces go to the temporary file, and Commit renames it
// over the target. A writer destroyed without a successful Commit removes its temporary file. The
// temporary file is locked while it is written, so that a game started meanwhile leaves it alone (where
// the file system has no locks, a game starting leaves alone every temporary file whose process runs).
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;
    bool Open(const std::string &path);
    // For a new file of a numbered series, whose name is chosen by CommitAsNew: the temporary file is
    // made in `folder` (an empty one names no folder: refused).
    bool OpenNew(const std::string &folder);
    bool Append(const void *data, size_t size);
    // Writes over bytes already appended (a header whose sizes are known at the end).
    bool Overwrite(uint64_t offset, const void *data, size_t size);
    bool Commit();
    // Puts a file opened with OpenNew in place under the first of Names(0), Names(1), ... (paths in its
    // folder) that nothing holds at the instant it is put there: it never replaces anything, also when
    // another program (another copy of the game) takes a name between the look at it and the rename. Where
    // the file system can neither rename only to a free name nor link (FAT, exFAT), the name is claimed
    // first with an empty file made there new, and the file renamed over its own claim. `Placed` gets
    // the number of the name taken. When it fails, Path() names the file it was putting in place, or the
    // first free name when it failed before it put it anywhere (a failed write).
    bool CommitAsNew(const std::function<std::string(int)> &Names, int &Placed);
    uint64_t Size() const { return size_; }
    // The file's path once committed (CommitAsNew's choice, or the name it tried).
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
// nobody holds it locked and it has not changed for 10 seconds. Where the file system keeps no locks, a
// file whose process runs is kept. Any other file, and any link, is the player's. Returns how many were
// removed. `now` is the time the ages are counted to (a test gives its own).
int RemoveStaleTempFiles(const std::string &dir, std::time_t now = std::time(nullptr));

// True when a file can be created in the folder (which must exist): a temporary file is made there, as
// WriteFileAtomic makes one, and removed. When not, `why` (when given) says why in the player's words.
bool FolderWritable(const std::string &dir, std::string *why = nullptr);
// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; ends in '/'.
// Empty when neither is known.
std::string UserDataHome();

// The file a path names once the symbolic links on the way are followed (the path itself when it is no
// link, or names a file not made yet): replacing that file keeps the links.
std::string FileBehindLinks(const std::string &path);

// For fatal-signal handlers: WriteFileAtomic's way and rules (a temporary file made new beside the file,
// renamed over it; a link replaced, a read-only file, a folder or a pipe kept) with plain system calls
// only, and nothing waits for a reader. True when the whole file was written and put in place; else the
// file at `path` is as it was, and `why` (when given, `whySize` bytes) gets the reason in the player's
// words, as WriteFileAtomic says it.
bool WriteFileFromSignal(const char *path, const char *data, size_t size, char *why = nullptr,
                         size_t whySize = 0);
// The text the C library gives for a common error of files (as strerror says it in English), from a table
// that a fatal-signal handler may read; "error <number>" for any other, put in `out` (0-ended, at most
// `size` bytes). Returns `out`.
const char *ErrorTextFromSignal(int error, char *out, size_t size);

// The steps of the writer that a file system may refuse. What the writer does at each refusal is listed
// beside its code (platform/files.cpp).
enum class TWriteStep : uint8_t {
    MakeTemp,        // the temporary file made new beside the file (open with O_CREAT | O_EXCL)
    Permissions,     // the permissions of the file it replaces given to it (fchmod)
    Lock,            // it locked while it is written (flock); also the look at a leftover's lock
    Write,           // its bytes written (write, pwrite)
    SyncFile,        // it synced before it takes the name (fsync)
    Rename,          // renamed over the name (rename)
    SyncFolder,      // the folder synced after (fsync of the folder)
    RenameNoReplace, // a new file: renamed only to a free name (renameat2 with RENAME_NOREPLACE)
    Link,            // a new file: linked under a free name (link)
    Claim,           // a new file: its name claimed with an empty file made there new (O_CREAT | O_EXCL)
};
// For tests: called before each of those steps with the path it acts on (the folder's for SyncFolder); a
// result other than 0 fails the step with that error, as a file system that refuses it does. Null for
// none.
using TWriteStepSeam = int (*)(TWriteStep step, const char *path);
void SetWriteStepSeam(TWriteStepSeam seam);
