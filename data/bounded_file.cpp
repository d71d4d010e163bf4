#include "data/bounded_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TBoundedRead ReadBoundedFile(const std::string &Path, size_t Limit, std::vector<uint8_t> &Out) {
    Out.clear();
    const int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? TBoundedRead::Missing : TBoundedRead::Failed;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return TBoundedRead::Missing;
    }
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
