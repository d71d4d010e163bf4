#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool FileReadOnly(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ((st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0);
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
std::atomic<unsigned> TempCount{0}; // several files may be written at once

std::string TempNameIn(const std::string &folder) {
    return folder + "/" + std::string(TempPrefix) + std::to_string(getpid()) + "-" +
           std::to_string(TempCount.fetch_add(1)) + std::string(TempSuffix);
}

std::string FolderOfPath(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string &dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// The process id of one of the game's temporary names; 0 when the name is none.
long TempFileOwner(std::string_view name) {
    if (!name.starts_with(TempPrefix) || !name.ends_with(TempSuffix))
        return 0;
    name = name.substr(TempPrefix.size(), name.size() - TempPrefix.size() - TempSuffix.size());
    const size_t dash = name.find('-');
    const std::string_view pid = name.substr(0, dash), count = name.substr(dash + 1);
    auto digits = [](std::string_view s) {
        return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !digits(pid) || pid.size() > 9 || !digits(count))
        return 0;
    return std::stol(std::string(pid));
}
} // namespace

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) {
        const int why = errno; // the failure that left the file unfinished, for the caller to tell
        close(fd_);
        unlink(tmp_.c_str());
        errno = why;
    }
}

bool AtomicFileWriter::Open(const std::string &path) {
    if (fd_ >= 0)
        return false;
    path_ = path;
    tmp_ = TempNameIn(FolderOfPath(path));
    struct stat old {};
    const bool replacing = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    fd_ = open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return false;
    // The file replaces the old one with its permissions (a settings file kept private stays so).
    ok_ = !replacing || fchmod(fd_, old.st_mode & 07777) == 0;
    return ok_;
}

bool AtomicFileWriter::WriteAt(uint64_t offset, const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    while (ok_ && size > 0) {
        const ssize_t n = pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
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
    bool ok = ok_ && fsync(fd_) == 0;
    if (close(fd_) != 0)
        ok = false;
    fd_ = -1;
    if (ok && rename(tmp_.c_str(), path_.c_str()) != 0)
        ok = false;
    if (!ok) {
        const int why = errno;
        unlink(tmp_.c_str());
        errno = why;
        return false;
    }
    SyncFolder(FolderOfPath(path_));
    return true;
}

bool WriteFileAtomic(const std::string &path, const void *data, size_t size) {
    AtomicFileWriter file;
    return file.Open(path) && file.Append(data, size) && file.Commit();
}

int RemoveStaleTempFiles(const std::string &dir) {
    int removed = 0;
    for (const std::string &name : ListFiles(dir)) {
        const long owner = TempFileOwner(name);
        if (owner <= 0 || owner == static_cast<long>(getpid()))
            continue;
        // A file of a game still running (another copy writing the same folder) is left alone.
        if (kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH)
            continue;
        std::string full = (dir.empty() ? std::string(".") : dir);
        if (full.back() != '/')
            full += '/';
        if (unlink((full + name).c_str()) == 0)
            ++removed;
    }
    return removed;
}

bool FolderWritable(const std::string &dir) {
    if (!DirExists(dir))
        return false;
    std::string probe = dir;
    if (probe.back() != '/')
        probe += '/';
    probe += ".duskvorth-write-test" + std::to_string(getpid());
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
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
    // A named pipe in the file's place is not waited for (its reader may never come), and only a regular
    // file is emptied and written.
    int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0)
        return false;
    struct stat st {};
    // A file with no write permission is kept, also when the open succeeded because root runs the game.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ftruncate(fd, 0) != 0) {
        close(fd);
        return false;
    }
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n <= 0)
            break;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return close(fd) == 0 && size == 0;
}
