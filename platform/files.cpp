#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <string_view>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
// Finds an entry of `dir` whose name equals `name` ignoring ASCII case; empty when none.
std::string FindNoCase(const std::string &dir, const std::string &name) {
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr)
        return {};
    std::string found;
    while (dirent *e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            if (found == name)
                break; // an exact match wins
        }
    }
    closedir(d);
    return found;
}
} // namespace

std::string NativePath(const std::string &gamePath) {
    std::string p = gamePath;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty())
        return p;
    struct stat st {};
    if (stat(p.c_str(), &st) == 0)
        return p;
    // Walk the components, fixing the case of each that exists under another spelling.
    std::string out;
    size_t start = 0;
    if (p[0] == '/') {
        out = "/";
        start = 1;
    }
    bool resolving = true;
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        std::string comp = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!comp.empty()) {
            std::string dir = out.empty() ? "." : out;
            std::string candidate = out + comp;
            if (resolving && comp != "." && comp != ".." && stat(candidate.c_str(), &st) != 0) {
                std::string real = FindNoCase(dir, comp);
                if (!real.empty())
                    candidate = out + real;
                else
                    resolving = false;
            }
            out = candidate;
        }
        if (slash == std::string::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

std::string ExecutablePath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return {};
    buf[n] = 0;
    return buf;
}

std::string ExecutableDir() {
    std::string exe = ExecutablePath();
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return "./";
    return exe.substr(0, slash + 1);
}

bool FileExists(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirExists(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool NameTaken(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool FolderReadable(const std::string &path) {
    DIR *d = opendir(path.c_str());
    if (d == nullptr)
        return false;
    closedir(d);
    return true;
}

bool MakeDir(const std::string &path) {
    if (DirExists(path))
        return true;
    if (mkdir(path.c_str(), 0755) == 0)
        return true;
    const int why = errno;
    if (DirExists(path)) // made meanwhile by another program
        return true;
    // Something else has the name: a file on the way to a folder is no folder.
    errno = why == EEXIST ? ENOTDIR : why;
    return false;
}

bool MakeDirs(const std::string &path) {
    if (path.empty() || DirExists(path))
        return true;
    // The first folder of the chain that cannot be made says why the last is not there.
    int first = 0;
    size_t pos = 0;
    while ((pos = path.find('/', pos + 1)) != std::string::npos) {
        std::string part = path.substr(0, pos);
        if (!part.empty() && !MakeDir(part) && first == 0)
            first = errno;
    }
    if (MakeDir(path))
        return true;
    if (first != 0)
        errno = first;
    return false;
}

bool DeleteFile(const std::string &path) {
    return unlink(path.c_str()) == 0;
}

int64_t FileSize(const std::string &path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

namespace {
// What stands at a path in place of a regular file, in the player's words.
const char *NotAFileWords(mode_t mode) {
    if (S_ISDIR(mode))
        return "it is a folder, not a file";
    if (S_ISFIFO(mode))
        return "it is a named pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file";
    return "it is not a plain file";
}

void (*BeforeOpenToRead)(const std::string &path) = nullptr;

// The descriptor of the regular file at `path`, open to read; -1 when there is none or it cannot be
// opened, with `why` saying so and `notAFile` set when something else stands there. Something that is
// not a regular file is not even opened (opening a device may do something); the open itself does not
// wait, and the kind is checked again on what was opened, in case the path changed in between.
int OpenRegularFd(const std::string &path, std::string &why, bool &notAFile) {
    notAFile = false;
    struct stat st {};
    int fd = -1;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        notAFile = true;
    } else {
        if (BeforeOpenToRead != nullptr)
            BeforeOpenToRead(path);
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            why = std::strerror(errno);
            return -1;
        }
        notAFile = fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
    }
    if (notAFile) {
        why = NotAFileWords(st.st_mode);
        if (fd >= 0)
            close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    // A regular file never waits; the stream made on it reads in the usual way.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
} // namespace

void SetBeforeOpenToRead(void (*hook)(const std::string &path)) {
    BeforeOpenToRead = hook;
}

std::FILE *OpenFileToRead(const std::string &Path, std::string &Why) {
    bool notAFile = false;
    const int fd = OpenRegularFd(Path, Why, notAFile);
    if (fd < 0)
        return nullptr;
    std::FILE *f = fdopen(fd, "rb");
    if (f == nullptr) {
        Why = std::strerror(errno);
        close(fd);
    }
    return f;
}

bool ReadWholeFile(const std::string &path, std::vector<uint8_t> &out, std::string *why) {
    out.clear();
    std::string failure;
    std::FILE *f = OpenFileToRead(path, failure);
    if (f == nullptr) {
        if (why != nullptr)
            *why = failure;
        return false;
    }
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        out.insert(out.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    if (!ok && why != nullptr)
        *why = std::strerror(errno);
    std::fclose(f);
    return ok;
}

TBoundedRead ReadBoundedFile(const std::string &Path, size_t Limit, std::vector<uint8_t> &Out) {
    Out.clear();
    std::string why;
    bool notAFile = false;
    const int fd = OpenRegularFd(Path, why, notAFile);
    if (fd < 0)
        return notAFile || errno == ENOENT || errno == ENOTDIR ? TBoundedRead::Missing : TBoundedRead::Failed;
    struct stat st {};
    fstat(fd, &st);
    // The size the file system gives is only a hint (the file may change while it is read): room for
    // what fits the limit, and reading stops at the limit whatever comes.
    Out.reserve(std::min<uint64_t>(static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)), Limit));
    uint8_t buf[16384];
    TBoundedRead result = TBoundedRead::Read;
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = TBoundedRead::Failed;
            break;
        }
        if (n == 0)
            break;
        const size_t room = Limit - Out.size();
        if (static_cast<size_t>(n) > room) {
            Out.insert(Out.end(), buf, buf + room);
            result = TBoundedRead::Cut;
            break;
        }
        Out.insert(Out.end(), buf, buf + n);
    }
    close(fd);
    if (result == TBoundedRead::Failed)
        Out.clear();
    return result;
}

std::vector<std::string> ListFiles(const std::string &dir) {
    std::vector<std::string> names;
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr)
        return names;
    while (dirent *e = readdir(d)) {
        std::string full = (dir.empty() ? std::string(".") : dir) + "/" + e->d_name;
        if (FileExists(full))
            names.push_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// The writer's steps, and what it does when a file system refuses one. Players keep games on USB sticks (FAT
// and exFAT, through FUSE too) and on network folders: fusefat keeps no permissions (ENOSYS), FUSE renames
// to a free name only as a look (EINVAL), FAT and exFAT have no hard links (EPERM), and a network folder
// mounted without locks has none (ENOLCK). "Cannot" below is ENOSYS, EOPNOTSUPP or EINVAL: the file system
// has no such call for it.
//
// | step (TWriteStep)                | call                         | when the file system refuses it |
// |----------------------------------|------------------------------|--------------------------------------------|
// | make the temporary (MakeTemp)    | open O_CREAT|O_EXCL|         | EEXIST: the next number (100 at most);
// | |                                  | O_NOFOLLOW, the mode of the  | any other: the write fails with it,
// the    | |                                  | file it replaces             | file untouched | | its
// permissions (Permissions)    | fchmod                       | any: passed over (where a file system      |
// |                                  |                              | keeps no permissions there are none to
// | |                                  |                              | keep; the mode it was made with is
// the old | |                                  |                              | file's, less the umask) | |
// its lock (Lock)                  | flock LOCK_EX|LOCK_NB        | EWOULDBLOCK (held by another the moment
// it | |                                  |                              | is made): removed, made again
// under the    | |                                  |                              | next number; any other
// (no locks): written | |                                  |                              | unlocked, and a
// copy starting keeps it as  | |                                  |                              | long as
// its process runs                   | | write (Write)                    | write, pwrite                |
// any: the write fails with it               | | sync the file (SyncFile)         | fsync | cannot: passed
// over (nothing more can be   | |                                  |                              | done for
// it); any other (EIO, ENOSPC,      | |                                  |                              |
// EDQUOT: a network folder says a failed     | |                                  | | write here): the write
// fails with it       | | rename over the file (Rename)    | rename                       | any: the write
// fails with it, the old file | |                                  |                              | kept | |
// sync the folder (SyncFolder)     | open O_DIRECTORY, fsync      | any: passed over (the file has its name)
// | | a new file of a series:          |                              | | | rename to a free name | renameat2
// RENAME_NOREPLACE   | EEXIST: the next name; cannot, or EPERM:   | | (RenameNoReplace)                | | a
// hard link; any other: the write fails    | | link under a free name (Link)    | link, then unlink of the |
// EEXIST: the next name; cannot, or EPERM:   | |                                  | temporary | the claim;
// any other: the write fails      | | claim the name (Claim)           | open O_CREAT|O_EXCL|         |
// EEXIST: the next name; any other: the      | |                                  | O_NOFOLLOW, empty, closed
// | write fails                                | | rename over the claim (Rename)   | rename | any: the write
// fails, the claim removed    | |                                  |                              | (when it
// is still the claim)               |
//
// Every failure removes the temporary file and says why, in the player's words; nothing but what is said
// here is passed over. The start-up cleanup (RemoveStaleTempFiles) takes the same look at a lock: a refusal
// other than EWOULDBLOCK means no locks, and the file of a running process is then kept.
namespace {
// The game's temporary files: "<prefix><process id>-<number><suffix>", hidden, short whatever the name of
// the file they become, and named so that nothing but the game's own is ever taken for one.
constexpr std::string_view TempPrefix = ".duskvorth-";
constexpr std::string_view TempSuffix = ".tmp";
// Names tried, each under the next number, before no temporary file is made: every one was taken (by
// leftovers of an earlier process of this id, or by what another program put there).
constexpr int MostTempNames = 100;
// Several files may be written at once, and the handler of a fatal signal counts too: lock-free.
std::atomic<unsigned long> TempCount{0};
static_assert(std::atomic<unsigned long>::is_always_lock_free);
// A temporary file this young may be one a running game has only just made (and not locked yet).
constexpr time_t JustMadeSeconds = 10;

// Read by the handler of a fatal signal too.
std::atomic<TWriteStepSeam> StepSeam{nullptr};
static_assert(std::atomic<TWriteStepSeam>::is_always_lock_free);

// The error a test makes the step fail with (errno set to it), else 0.
int Refused(TWriteStep step, const char *path) {
    const TWriteStepSeam seam = StepSeam.load(std::memory_order_relaxed);
    const int error = seam != nullptr ? seam(step, path) : 0;
    if (error != 0)
        errno = error;
    return error;
}

// A file made new at `path` (the temporary file, or the claim of a new file's name), never through a link.
int OpenNewFile(TWriteStep step, const char *path, mode_t mode) {
    if (Refused(step, path) != 0)
        return -1;
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
}

int LockFile(int fd, const char *path) {
    return Refused(TWriteStep::Lock, path) != 0 ? -1 : flock(fd, LOCK_EX | LOCK_NB);
}

ssize_t WriteFileAt(int fd, const char *path, const void *data, size_t size, off_t offset) {
    return Refused(TWriteStep::Write, path) != 0 ? -1 : pwrite(fd, data, size, offset);
}

int SyncFileNow(int fd, const char *path) {
    return Refused(TWriteStep::SyncFile, path) != 0 ? -1 : fsync(fd);
}

int RenameFile(const char *from, const char *to) {
    return Refused(TWriteStep::Rename, to) != 0 ? -1 : rename(from, to);
}

// The file system has no such call for the file (ENOSYS, EOPNOTSUPP, which is ENOTSUP, or EINVAL).
bool FileSystemCannot(int error) {
    return error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

// A way of putting a new file in place that the file system does not have: cannot, or will not (EPERM:
// no hard links on FAT and exFAT). The next way is then taken.
bool NoSuchWay(int error) {
    return FileSystemCannot(error) || error == EPERM;
}

// Closes and removes a temporary file that is not put in place; errno is kept.
void DropTempFile(int fd, const char *tmp) {
    const int why = errno;
    close(fd);
    unlink(tmp);
    errno = why;
}

// Syncs the written file before it takes its name. True when synced, or when the file system cannot sync
// (there is then nothing more to do for it); false when the sync failed (a network folder says there that
// a write failed), with errno.
bool SyncWritten(int fd, const char *path) {
    return SyncFileNow(fd, path) == 0 || FileSystemCannot(errno);
}

// The handler of a fatal signal writes the crash report the same way as any other file: what it calls
// (from Put to WriteAll) is plain code and plain system calls only, with no allocation.

// Adds `text` to the 0-ended text in `out` (of `size` bytes) at `at`; false when it does not fit.
bool Put(char *out, size_t size, size_t &at, std::string_view text) {
    if (text.size() >= size - at)
        return false;
    std::memcpy(out + at, text.data(), text.size());
    at += text.size();
    out[at] = 0;
    return true;
}

bool PutNumber(char *out, size_t size, size_t &at, unsigned long n) {
    char digits[24];
    size_t first = sizeof digits;
    do {
        digits[--first] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    return Put(out, size, at, std::string_view(digits + first, sizeof digits - first));
}

// The name the game gives the temporary file number `n` of the process `pid`.
bool PutTempName(char *out, size_t size, size_t &at, unsigned long pid, unsigned long n) {
    return Put(out, size, at, TempPrefix) && PutNumber(out, size, at, pid) && Put(out, size, at, "-") &&
           PutNumber(out, size, at, n) && Put(out, size, at, TempSuffix);
}

// The folder a path names a file in: "." for a bare name.
std::string_view FolderPart(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FolderOfPath(const std::string &path) {
    return std::string(FolderPart(path));
}

// Syncs a folder, so that a name just given in it survives a power cut.
void SyncFolder(std::string_view folder) {
    char path[PATH_MAX];
    size_t at = 0;
    if (!Put(path, sizeof path, at, folder))
        return;
    if (Refused(TWriteStep::SyncFolder, path) != 0)
        return;
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// What stands at the name a file is about to be written to, as the folder holds it (`st` gets it).
enum class TAtName : uint8_t {
    Nothing,            // nothing, or a link: the new file takes the name; the file a link names is left
    File,               // a file the new one replaces, taking its permissions
    ReadOnly,           // a file the player made read-only: theirs to keep
    NotWritable,        // a file this user may not write (another user's): kept
    ReadOnlyFileSystem, // a file on a file system mounted read-only: kept
    NotAFile,           // a folder, a named pipe, a device, a socket: nothing replaces it
};

TAtName AtName(const char *path, struct stat &st) {
    if (lstat(path, &st) != 0 || S_ISLNK(st.st_mode))
        return TAtName::Nothing;
    if (!S_ISREG(st.st_mode))
        return TAtName::NotAFile;
    // No write permission for anyone keeps a file also when root runs the game (and could write it).
    if ((st.st_mode & 0222) == 0)
        return TAtName::ReadOnly;
    if (access(path, W_OK) != 0)
        return errno == EROFS ? TAtName::ReadOnlyFileSystem : TAtName::NotWritable;
    return TAtName::File;
}

bool MayWriteOver(TAtName at) {
    return at == TAtName::Nothing || at == TAtName::File;
}

// Why a write was refused, in the player's words (a text a fatal-signal handler may use); errno is set to
// match.
const char *RefusalWords(TAtName at, mode_t mode) {
    switch (at) {
    case TAtName::ReadOnly:
        errno = EACCES;
        return "it is read-only";
    case TAtName::NotWritable:
        errno = EACCES;
        return "it is not writable by this user";
    case TAtName::ReadOnlyFileSystem:
        errno = EROFS;
        return "it is on a read-only file system";
    default:
        errno = S_ISDIR(mode) ? EISDIR : ENXIO;
        return NotAFileWords(mode);
    }
}

// Makes a new temporary file in `folder` under the game's next name for it, never through a link nor
// over anything: a name already taken, by whatever, is passed over for the next number. Its path goes to
// `tmp`; it takes the permissions of the file it is to replace, when given (where the file system keeps
// permissions). The descriptor, open to write and locked where the file system keeps locks (a game
// starting meanwhile sees that it is being written), or -1 with errno telling why (EEXIST: every name
// tried was taken). An empty folder names none: refused (ENOENT).
int MakeTempFile(std::string_view folder, char *tmp, size_t size, const struct stat *replaced) {
    if (folder.empty()) { // names no folder
        errno = ENOENT;
        return -1;
    }
    // Made with the permissions of the file it replaces (less the umask), so that where they cannot be set
    // afterwards the new file is open to no more than the old one was.
    const mode_t mode = replaced != nullptr ? replaced->st_mode & 0777 : 0644;
    for (int tries = 0; tries < MostTempNames; ++tries) {
        size_t at = 0;
        if (!Put(tmp, size, at, folder) || (folder.back() != '/' && !Put(tmp, size, at, "/")) ||
            !PutTempName(tmp, size, at, static_cast<unsigned long>(getpid()), TempCount.fetch_add(1))) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = OpenNewFile(TWriteStep::MakeTemp, tmp, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        // Held by another the moment it is made (a copy of the game starting, looking at whether it is a
        // leftover): written unlocked, a copy starting later could take it for the leftover of a process
        // whose id another program has now. Made again under the next number. Any other refusal means the
        // file system keeps no locks: a copy starting then keeps the file while this process runs.
        if (LockFile(fd, tmp) != 0 && errno == EWOULDBLOCK) {
            DropTempFile(fd, tmp);
            continue;
        }
        // The exact permissions (the bits the umask took, the set-id bits) where the file system keeps them.
        if (replaced != nullptr && Refused(TWriteStep::Permissions, tmp) == 0)
            (void)fchmod(fd, replaced->st_mode & 07777);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Puts a written temporary file in place: looks again at what stands at the name (`at` and `st` get it),
// then syncs the file, renames it over the name and syncs the folder. The file is closed either way
// (after the rename, so that it stays locked until it has its name), and removed unless it was put in
// place.
bool PutTempInPlace(int fd, const char *tmp, const char *path, TAtName &at, struct stat &st) {
    at = AtName(path, st);
    if (!MayWriteOver(at) || !SyncWritten(fd, tmp) || RenameFile(tmp, path) != 0) {
        DropTempFile(fd, tmp);
        return false;
    }
    close(fd);
    SyncFolder(FolderPart(path));
    return true;
}

void (*BeforePutAsNew)(const std::string &path) = nullptr;
// Names of a numbered series tried before a new file is said to have none left.
constexpr int MostSeriesNames = 1000000;

// Renames `tmp` to `path` only when nothing holds `path` at that instant; else fails with EEXIST. A file
// system that cannot rename so is asked for a hard link, which is made only under a free name. One that has
// neither (FAT, exFAT) has the name claimed first with an empty file made there new, which nothing else can
// take meanwhile, and the file renamed over its own claim.
int RenameAsNew(const char *tmp, const char *path) {
    if (Refused(TWriteStep::RenameNoReplace, path) == 0 &&
        renameat2(AT_FDCWD, tmp, AT_FDCWD, path, RENAME_NOREPLACE) == 0)
        return 0;
    if (!NoSuchWay(errno))
        return -1;
    if (Refused(TWriteStep::Link, path) == 0 && link(tmp, path) == 0) {
        unlink(tmp);
        return 0;
    }
    if (!NoSuchWay(errno))
        return -1;
    const int claim = OpenNewFile(TWriteStep::Claim, path, 0644);
    if (claim < 0)
        return -1;
    struct stat claimed {};
    const bool known = fstat(claim, &claimed) == 0;
    close(claim);
    if (RenameFile(tmp, path) == 0)
        return 0;
    // The claim goes with the failure, unless something else has its name by now.
    const int why = errno;
    struct stat now {};
    if (known && lstat(path, &now) == 0 && now.st_dev == claimed.st_dev && now.st_ino == claimed.st_ino)
        unlink(path);
    errno = why;
    return -1;
}

bool WriteAll(int fd, const char *tmp, const char *data, size_t size) {
    off_t at = 0;
    while (size > 0) {
        const ssize_t n = WriteFileAt(fd, tmp, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Whether a process of this id runs (another user's too).
bool ProcessRuns(long pid) {
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// The process id of one of the game's temporary names; 0 when the name is not exactly one the game
// gives (a leading zero, a sign, anything more or less).
long TempFileOwner(std::string_view name) {
    if (!name.starts_with(TempPrefix) || !name.ends_with(TempSuffix))
        return 0;
    const std::string_view middle =
        name.substr(TempPrefix.size(), name.size() - TempPrefix.size() - TempSuffix.size());
    const size_t dash = middle.find('-');
    if (dash == std::string_view::npos)
        return 0;
    auto number = [](std::string_view s, unsigned long &n) {
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        return ec == std::errc() && end == s.data() + s.size();
    };
    unsigned long pid = 0, count = 0;
    if (!number(middle.substr(0, dash), pid) || !number(middle.substr(dash + 1), count) || pid == 0 ||
        pid > static_cast<unsigned long>(std::numeric_limits<pid_t>::max()))
        return 0;
    char again[64];
    size_t at = 0;
    if (!PutTempName(again, sizeof again, at, pid, count) || name != std::string_view(again, at))
        return 0;
    return static_cast<long>(pid);
}

// The first of Names(0), Names(1), ... that nothing has now: the name a new file would take.
std::string FirstFreeName(const std::function<std::string(int)> &Names) {
    const int why = errno;
    std::string name;
    for (int n = 0; n < MostSeriesNames && name.empty(); ++n)
        if (std::string candidate = Names(n); !NameTaken(candidate))
            name = std::move(candidate);
    errno = why;
    return name;
}

// The end of a whole file's write: a failure says why, in the player's words.
bool Finished(const AtomicFileWriter &file, bool written, std::string *why) {
    if (!written && why != nullptr)
        *why = file.Failure().empty() ? std::strerror(errno) : file.Failure();
    return written;
}

// What a look at a temporary file's lock tells.
enum class TLockLook : uint8_t {
    Free,    // nobody held it (the look holds it now, until the file is closed)
    Held,    // a game holds it: it writes the file
    NoLocks, // the file system keeps no locks: the look tells nothing
};

TLockLook LookAtLock(int fd, const char *path) {
    if (LockFile(fd, path) == 0)
        return TLockLook::Free;
    return errno == EWOULDBLOCK ? TLockLook::Held : TLockLook::NoLocks;
}

// A regular file of this user: one this user's game could have made.
bool ThisUsersFile(const struct stat &st) {
    return S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

// Changed so lately that a running game may have only just made it (and not locked it yet).
bool JustMade(const struct stat &st, std::time_t now) {
    return now - st.st_mtime < JustMadeSeconds;
}

// Whether a file under one of the game's temporary names (of process `owner`) is a leftover of a run.
bool Leftover(const struct stat &st, long owner, TLockLook lock, std::time_t now) {
    if (!ThisUsersFile(st))
        return false; // another user's
    if (lock == TLockLook::Held)
        return false; // a game writes it now
    if (!ProcessRuns(owner))
        return true; // its run has ended
    if (lock == TLockLook::NoLocks)
        return false; // its process runs, and with no lock to tell, may write it still
    // Its process runs yet nobody holds it: the id is another program's now, unless it was just made.
    return !JustMade(st, now);
}

// The text of a common error of files, as the C library says it in English: a table a fatal-signal
// handler may read.
struct TErrorText {
    int error;
    const char *text;
};
constexpr TErrorText ErrorTexts[] = {
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EINTR, "Interrupted system call"},
    {EIO, "Input/output error"},
    {ENXIO, "No such device or address"},
    {EBADF, "Bad file descriptor"},
    {EAGAIN, "Resource temporarily unavailable"},
    {ENOMEM, "Cannot allocate memory"},
    {EACCES, "Permission denied"},
    {EBUSY, "Device or resource busy"},
    {EEXIST, "File exists"},
    {EXDEV, "Invalid cross-device link"},
    {ENODEV, "No such device"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {ENFILE, "Too many open files in system"},
    {EMFILE, "Too many open files"},
    {ETXTBSY, "Text file busy"},
    {EFBIG, "File too large"},
    {ENOSPC, "No space left on device"},
    {EROFS, "Read-only file system"},
    {EMLINK, "Too many links"},
    {ENAMETOOLONG, "File name too long"},
    {ENOLCK, "No locks available"},
    {ENOSYS, "Function not implemented"},
    {ELOOP, "Too many levels of symbolic links"},
    {EOPNOTSUPP, "Operation not supported"},
    {ENOTCONN, "Transport endpoint is not connected"},
    {ESTALE, "Stale file handle"},
    {EDQUOT, "Disk quota exceeded"},
};

// Puts `text` in `out` (of `size` bytes), as much as fits, 0-ended.
void PutCut(char *out, size_t size, const char *text) {
    if (out == nullptr || size == 0)
        return;
    size_t at = 0;
    for (; text[at] != 0 && at + 1 < size; ++at)
        out[at] = text[at];
    out[at] = 0;
}

// A fatal-signal handler's write failed: the words given, and false.
bool FailedFromSignal(char *why, size_t whySize, const char *words) {
    PutCut(why, whySize, words);
    return false;
}
} // namespace

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0)
        DropTempFile(fd_, tmp_.c_str()); // errno keeps the failure that left the file unfinished
}

bool AtomicFileWriter::Open(const std::string &path) {
    if (fd_ >= 0)
        return false;
    path_ = path;
    failure_.clear();
    struct stat old {};
    const TAtName at = AtName(path.c_str(), old);
    if (!MayWriteOver(at)) {
        failure_ = RefusalWords(at, old.st_mode);
        return false;
    }
    return OpenTemp(FolderPart(path), at == TAtName::File ? &old : nullptr);
}

bool AtomicFileWriter::OpenTemp(std::string_view folder, const struct stat *replaced) {
    char tmp[PATH_MAX];
    fd_ = MakeTempFile(folder, tmp, sizeof tmp, replaced);
    if (fd_ < 0) {
        const int why = errno;
        // The reasons of the folder's (no such folder, no permission, a full disk) are the file's; the
        // temporary's own name is never taken for the file's.
        failure_ = why == EEXIST ? "every name for a temporary file in " + std::string(folder) + " is taken"
                                 : std::strerror(why);
        errno = why;
        return false;
    }
    tmp_ = tmp;
    ok_ = true;
    return true;
}

bool AtomicFileWriter::OpenNew(const std::string &folder) {
    if (fd_ >= 0)
        return false;
    path_.clear();
    failure_.clear();
    return OpenTemp(folder, nullptr);
}

bool AtomicFileWriter::WriteAt(uint64_t offset, const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    while (ok_ && size > 0) {
        const ssize_t n = WriteFileAt(fd_, tmp_.c_str(), p, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure_ = std::strerror(errno);
            ok_ = false;
            break;
        }
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return ok_;
}

bool AtomicFileWriter::Append(const void *data, size_t size) {
    if (fd_ < 0 || !WriteAt(size_, data, size))
        return false;
    size_ += size;
    return true;
}

bool AtomicFileWriter::Overwrite(uint64_t offset, const void *data, size_t size) {
    return fd_ >= 0 && offset + size <= size_ && WriteAt(offset, data, size);
}

bool AtomicFileWriter::Commit() {
    if (fd_ < 0)
        return false;
    const int fd = fd_;
    fd_ = -1;
    if (!ok_) {
        DropTempFile(fd, tmp_.c_str());
        return false;
    }
    TAtName at = TAtName::Nothing;
    struct stat st {};
    if (PutTempInPlace(fd, tmp_.c_str(), path_.c_str(), at, st))
        return true;
    failure_ = MayWriteOver(at) ? std::strerror(errno) : RefusalWords(at, st.st_mode);
    return false;
}

bool AtomicFileWriter::CommitAsNew(const std::function<std::string(int)> &Names, int &Placed) {
    if (fd_ < 0) {
        if (path_.empty()) // never opened: the name it would have taken
            path_ = FirstFreeName(Names);
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (!ok_ || !SyncWritten(fd, tmp_.c_str())) {
        if (ok_)
            failure_ = std::strerror(errno);
        DropTempFile(fd, tmp_.c_str());
        path_ = FirstFreeName(Names);
        return false;
    }
    for (int n = 0; n < MostSeriesNames; ++n) {
        std::string name = Names(n);
        if (NameTaken(name))
            continue;
        if (BeforePutAsNew != nullptr)
            BeforePutAsNew(name);
        if (RenameAsNew(tmp_.c_str(), name.c_str()) == 0) {
            close(fd); // after the rename: locked until it has its name
            path_ = std::move(name);
            Placed = n;
            SyncFolder(FolderPart(path_));
            return true;
        }
        if (errno != EEXIST) {
            failure_ = std::strerror(errno);
            DropTempFile(fd, tmp_.c_str());
            path_ = std::move(name);
            return false;
        }
    }
    failure_ = "every name for it is taken";
    DropTempFile(fd, tmp_.c_str());
    errno = EEXIST;
    return false;
}

void SetBeforePutAsNew(void (*hook)(const std::string &path)) {
    BeforePutAsNew = hook;
}

bool WriteNewFileAtomic(const std::string &folder, const std::function<std::string(int)> &Names,
                        const void *data, size_t size, std::string &placed, std::string *why) {
    AtomicFileWriter file;
    if (file.OpenNew(folder))
        file.Append(data, size); // a failure is kept: CommitAsNew then removes the file
    int number = 0;
    const bool written = file.CommitAsNew(Names, number);
    placed = file.Path(); // the name it took, or the one it would have taken
    return Finished(file, written, why);
}

bool WriteFileAtomic(const std::string &path, const void *data, size_t size, std::string *why) {
    AtomicFileWriter file;
    return Finished(file, file.Open(path) && file.Append(data, size) && file.Commit(), why);
}

bool FileReadOnly(const std::string &path, std::string *why) {
    struct stat st {};
    const TAtName at = AtName(path.c_str(), st);
    const bool kept = !MayWriteOver(at) && at != TAtName::NotAFile;
    if (kept && why != nullptr)
        *why = RefusalWords(at, st.st_mode);
    return kept;
}

int RemoveStaleTempFiles(const std::string &dir, std::time_t now) {
    const std::string folderName = dir.empty() ? std::string(".") : dir;
    DIR *d = opendir(folderName.c_str());
    if (d == nullptr)
        return 0;
    // The names first: the folder changes as they are removed.
    std::vector<std::pair<std::string, long>> names;
    while (dirent *e = readdir(d))
        if (const long owner = TempFileOwner(e->d_name); owner > 0 && owner != static_cast<long>(getpid()))
            names.emplace_back(e->d_name, owner);
    const int folder = dirfd(d);
    int removed = 0;
    for (const auto &[name, owner] : names) {
        // Only a file this user's game could have made: no link, no folder, pipe or device (which is not
        // even opened), nobody else's.
        struct stat st {};
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const int fd =
            openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        const TLockLook lock = LookAtLock(fd, (folderName + "/" + name).c_str());
        if (fstat(fd, &st) == 0 && Leftover(st, owner, lock, now) && unlinkat(folder, name.c_str(), 0) == 0)
            ++removed;
        close(fd);
    }
    closedir(d);
    return removed;
}

bool FolderWritable(const std::string &dir, std::string *why) {
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) {
        if (why != nullptr)
            *why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (why != nullptr)
            *why = "it is not a folder";
        return false;
    }
    // A temporary file like any other, so that one a killed run left goes at the next start.
    char tmp[PATH_MAX];
    const int fd = MakeTempFile(dir, tmp, sizeof tmp, nullptr);
    if (fd < 0) {
        if (why != nullptr)
            *why = errno == EEXIST ? "every name for a temporary file is taken" : std::strerror(errno);
        return false;
    }
    DropTempFile(fd, tmp);
    return true;
}

std::string UserDataHome() {
    std::string home;
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        home = xdg;
    else if (const char *h = std::getenv("HOME"); h != nullptr && h[0] == '/')
        home = std::string(h) + "/.local/share";
    if (!home.empty() && home.back() != '/')
        home += '/';
    return home;
}

std::string FileBehindLinks(const std::string &path) {
    std::string file = path;
    // Links naming links are followed as far as the system itself follows them.
    for (int hops = 0; hops < 40; ++hops) {
        char target[4096];
        const ssize_t n = readlink(file.c_str(), target, sizeof target - 1);
        if (n <= 0)
            break; // no link (or none that can be read): this is the file
        target[n] = 0;
        file = target[0] == '/' ? std::string(target) : FolderOfPath(file) + "/" + target;
    }
    return file;
}

const char *ErrorTextFromSignal(int error, char *out, size_t size) {
    for (const TErrorText &known : ErrorTexts)
        if (known.error == error) {
            PutCut(out, size, known.text);
            return out;
        }
    char number[48];
    size_t at = 0;
    number[0] = 0;
    (void)(Put(number, sizeof number, at, "error ") &&
           PutNumber(number, sizeof number, at, static_cast<unsigned long>(error)));
    PutCut(out, size, number);
    return out;
}

void SetWriteStepSeam(TWriteStepSeam seam) {
    StepSeam.store(seam);
}

bool WriteFileFromSignal(const char *path, const char *data, size_t size, char *why, size_t whySize) {
    char text[64];
    PutCut(why, whySize, "");
    struct stat old {};
    const TAtName at = AtName(path, old);
    if (!MayWriteOver(at))
        return FailedFromSignal(why, whySize, RefusalWords(at, old.st_mode));
    char tmp[PATH_MAX];
    const int fd = MakeTempFile(FolderPart(path), tmp, sizeof tmp, at == TAtName::File ? &old : nullptr);
    if (fd < 0)
        return FailedFromSignal(why, whySize,
                                errno == EEXIST ? "every name for a temporary file is taken"
                                                : ErrorTextFromSignal(errno, text, sizeof text));
    if (!WriteAll(fd, tmp, data, size)) {
        DropTempFile(fd, tmp);
        return FailedFromSignal(why, whySize, ErrorTextFromSignal(errno, text, sizeof text));
    }
    TAtName now = TAtName::Nothing;
    if (PutTempInPlace(fd, tmp, path, now, old))
        return true;
    return FailedFromSignal(why, whySize,
                            MayWriteOver(now) ? ErrorTextFromSignal(errno, text, sizeof text)
                                              : RefusalWords(now, old.st_mode));
}
