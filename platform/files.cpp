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
    return mkdir(path.c_str(), 0755) == 0 || DirExists(path);
}

bool MakeDirs(const std::string &path) {
    if (path.empty() || DirExists(path))
        return true;
    size_t pos = 0;
    while ((pos = path.find('/', pos + 1)) != std::string::npos) {
        std::string part = path.substr(0, pos);
        if (!part.empty())
            MakeDir(part);
    }
    return MakeDir(path);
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
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// What stands at the name a file is about to be written to, as the folder holds it (`st` gets it).
enum class TAtName : uint8_t {
    Nothing,  // nothing, or a link: the new file takes the name; the file a link names is left as it was
    File,     // a file the new one replaces, taking its permissions
    ReadOnly, // a file the player made read-only: theirs to keep
    NotAFile, // a folder, a named pipe, a device, a socket: nothing replaces it
};

TAtName AtName(const char *path, struct stat &st) {
    if (lstat(path, &st) != 0 || S_ISLNK(st.st_mode))
        return TAtName::Nothing;
    if (!S_ISREG(st.st_mode))
        return TAtName::NotAFile;
    // No write permission for anyone keeps a file also when root runs the game (and could write it).
    return (st.st_mode & 0222) == 0 || access(path, W_OK) != 0 ? TAtName::ReadOnly : TAtName::File;
}

bool MayWriteOver(TAtName at) {
    return at == TAtName::Nothing || at == TAtName::File;
}

// Makes a new temporary file in `folder` under the game's next name for it, never through a link nor
// over anything: a name already taken, by whatever, is passed over for the next number. Its path goes to
// `tmp`; it takes the permissions of the file it is to replace, when given. The descriptor, open to
// write and locked (a game starting meanwhile sees that it is being written), or -1 with errno telling
// why (EEXIST: every name tried was taken).
int MakeTempFile(std::string_view folder, char *tmp, size_t size, const struct stat *replaced) {
    for (int tries = 0; tries < MostTempNames; ++tries) {
        size_t at = 0;
        if (!Put(tmp, size, at, folder) || (folder.back() != '/' && !Put(tmp, size, at, "/")) ||
            !PutTempName(tmp, size, at, static_cast<unsigned long>(getpid()), TempCount.fetch_add(1))) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        flock(fd, LOCK_EX | LOCK_NB);
        if (replaced != nullptr && fchmod(fd, replaced->st_mode & 07777) != 0) {
            const int why = errno;
            close(fd);
            unlink(tmp);
            errno = why;
            return -1;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Closes and removes a temporary file that is not put in place; errno is kept.
void DropTempFile(int fd, const char *tmp) {
    const int why = errno;
    close(fd);
    unlink(tmp);
    errno = why;
}

// Puts a written temporary file in place: looks again at what stands at the name (`at` and `st` get it),
// then syncs the file, renames it over the name and syncs the folder. The file is closed either way
// (after the rename, so that it stays locked until it has its name), and removed unless it was put in
// place.
bool PutTempInPlace(int fd, const char *tmp, const char *path, TAtName &at, struct stat &st) {
    at = AtName(path, st);
    if (!MayWriteOver(at) || fsync(fd) != 0 || rename(tmp, path) != 0) {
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
// system that cannot rename so is asked for a hard link, which is made only under a free name; one that
// has neither gets the look and the plain rename.
int RenameAsNew(const char *tmp, const char *path) {
    if (renameat2(AT_FDCWD, tmp, AT_FDCWD, path, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;
    if (link(tmp, path) == 0) {
        unlink(tmp);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return -1;
    struct stat st {};
    if (lstat(path, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(tmp, path);
}

bool WriteAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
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

// Why a write was refused, in the player's words.
std::string RefusalWords(TAtName at, mode_t mode) {
    errno = at == TAtName::ReadOnly ? EACCES : S_ISDIR(mode) ? EISDIR : ENXIO;
    return at == TAtName::ReadOnly ? "it is read-only" : NotAFileWords(mode);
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
        const ssize_t n = pwrite(fd_, p, size, static_cast<off_t>(offset));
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
    if (fd_ < 0)
        return false;
    const int fd = fd_;
    fd_ = -1;
    if (!ok_ || fsync(fd) != 0) {
        if (ok_)
            failure_ = std::strerror(errno);
        DropTempFile(fd, tmp_.c_str());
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
    int number = 0;
    if (file.OpenNew(folder) && file.Append(data, size) && file.CommitAsNew(Names, number)) {
        placed = file.Path();
        return true;
    }
    if (why != nullptr)
        *why = file.Failure().empty() ? std::strerror(errno) : file.Failure();
    return false;
}

bool WriteFileAtomic(const std::string &path, const void *data, size_t size, std::string *why) {
    AtomicFileWriter file;
    if (file.Open(path) && file.Append(data, size) && file.Commit())
        return true;
    if (why != nullptr)
        *why = file.Failure().empty() ? std::strerror(errno) : file.Failure();
    return false;
}

bool FileReadOnly(const std::string &path) {
    struct stat st {};
    return AtName(path.c_str(), st) == TAtName::ReadOnly;
}

int RemoveStaleTempFiles(const std::string &dir) {
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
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
        // A game still writing it holds it locked (where the file system keeps locks); one that has only
        // just made it may not have yet. A process of its id that runs now may be another program that
        // took the id of a killed run.
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        const bool leftover = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && !held &&
                              (!ProcessRuns(owner) || std::time(nullptr) - st.st_mtime >= JustMadeSeconds);
        if (leftover && unlinkat(folder, name.c_str(), 0) == 0)
            ++removed;
        close(fd);
    }
    closedir(d);
    return removed;
}

bool FolderWritable(const std::string &dir) {
    if (!DirExists(dir))
        return false;
    // A temporary file like any other, so that one a killed run left goes at the next start.
    char tmp[PATH_MAX];
    const int fd = MakeTempFile(dir, tmp, sizeof tmp, nullptr);
    if (fd < 0)
        return false;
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

bool WriteFileFromSignal(const char *path, const char *data, size_t size) {
    struct stat old {};
    const TAtName at = AtName(path, old);
    if (!MayWriteOver(at))
        return false;
    char tmp[PATH_MAX];
    const int fd = MakeTempFile(FolderPart(path), tmp, sizeof tmp, at == TAtName::File ? &old : nullptr);
    if (fd < 0)
        return false;
    if (!WriteAll(fd, data, size)) {
        DropTempFile(fd, tmp);
        return false;
    }
    TAtName now = TAtName::Nothing;
    return PutTempInPlace(fd, tmp, path, now, old);
}
