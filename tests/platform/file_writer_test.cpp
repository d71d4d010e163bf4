// The one way the game writes its files: a temporary file made new beside the file, never through a link
// nor over anything already there, renamed over the file's name; the same from a fatal-signal handler. At
// the start, only the temporary files a run left behind are removed.
#include "platform/files.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// What stands at a path, as the folder holds it: "none", "file <text>", "link to <target>", "folder",
// "pipe".
std::string WhatIsAt(const std::string &path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return "none";
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = readlink(path.c_str(), target, sizeof target);
        return "link to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    }
    if (S_ISDIR(st.st_mode))
        return "folder";
    if (S_ISFIFO(st.st_mode))
        return "pipe";
    return S_ISREG(st.st_mode) ? "file " + ReadTextFile(path) : "other";
}

// Every name in a folder, whatever it is, sorted.
std::vector<std::string> NamesIn(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string TempName(long pid, unsigned long n) {
    return ".duskvorth-" + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
}

// The number the next temporary file of this process takes: seen on one made in an empty folder.
unsigned long NextTempNumber(const std::string &emptyDir) {
    AtomicFileWriter probe;
    EXPECT_TRUE(probe.Open(emptyDir + "probe"));
    const std::vector<std::string> names = NamesIn(emptyDir);
    EXPECT_EQ(names.size(), 1u);
    const std::string prefix = ".duskvorth-" + std::to_string(getpid()) + "-";
    if (names.size() != 1 || names[0].rfind(prefix, 0) != 0)
        return 0;
    return std::stoul(names[0].substr(prefix.size())) + 1;
}

// What a file system answers for a step it cannot or will not do: FAT through FUSE keeps no permissions
// (ENOSYS), FUSE renames to a free name only by a look (EINVAL), FAT and exFAT have no hard links (EPERM),
// a network folder mounted without locks has none (ENOLCK).
constexpr int Refusals[] = {ENOSYS, EPERM, EOPNOTSUPP, EINVAL, ENOLCK};

// The steps a test's file system refuses, each with its error (0: done).
int RefusedWith[16] = {};
int RefuseAsSet(TWriteStep step, const char *) {
    return RefusedWith[static_cast<int>(step)];
}

// A file system that refuses the steps given, for as long as it lives.
class RefusingFileSystem {
public:
    explicit RefusingFileSystem(const std::vector<std::pair<TWriteStep, int>> &refused) {
        std::fill(std::begin(RefusedWith), std::end(RefusedWith), 0);
        for (const auto &[step, error] : refused)
            RefusedWith[static_cast<int>(step)] = error;
        SetWriteStepSeam(RefuseAsSet);
    }
    ~RefusingFileSystem() {
        SetWriteStepSeam(nullptr);
        std::fill(std::begin(RefusedWith), std::end(RefusedWith), 0);
    }
    RefusingFileSystem(const RefusingFileSystem &) = delete;
    RefusingFileSystem &operator=(const RefusingFileSystem &) = delete;
};

bool Among(const std::vector<int> &errors, int error) {
    return std::find(errors.begin(), errors.end(), error) != errors.end();
}

// The three ways a file is written: in pieces or whole, from a fatal-signal handler, and the look whether
// a folder can be written at all.
enum class TWriter { Whole, FromSignal, FolderProbe };

// With the next temporary names of this process already taken (by a link to the player's file, a link
// that names a file not made yet, a folder, a named pipe, another program's file), each write takes the
// next free name and leaves what it found as it was: nothing written through a link, nothing replaced.
TEST(FileWriter, TemporaryNamesAlreadyTakenArePassedOver) {
    TempDir dir;
    WriteTextFile(dir.File("outside"), "the player's");
    int round = 0;
    for (TWriter writer : {TWriter::Whole, TWriter::FromSignal, TWriter::FolderProbe}) {
        SCOPED_TRACE(round);
        const std::string folder = dir.File("game" + std::to_string(round++) + "/");
        ASSERT_TRUE(MakeDir(folder));
        const unsigned long next = NextTempNumber(folder);
        const std::string taken[] = {folder + TempName(getpid(), next), folder + TempName(getpid(), next + 1),
                                     folder + TempName(getpid(), next + 2),
                                     folder + TempName(getpid(), next + 3),
                                     folder + TempName(getpid(), next + 4)};
        ASSERT_EQ(symlink(dir.File("outside").c_str(), taken[0].c_str()), 0);
        ASSERT_EQ(symlink(dir.File("made through a link").c_str(), taken[1].c_str()), 0);
        ASSERT_TRUE(MakeDir(taken[2]));
        ASSERT_EQ(mkfifo(taken[3].c_str(), 0600), 0);
        WriteTextFile(taken[4], "another program's");
        std::vector<std::string> before;
        for (const std::string &name : taken)
            before.push_back(WhatIsAt(name));
        const std::string target = folder + "game.ini";
        std::string why;
        switch (writer) {
        case TWriter::Whole:
            EXPECT_TRUE(WriteFileAtomic(target, "new", 3, &why)) << why;
            EXPECT_EQ(WhatIsAt(target), "file new");
            break;
        case TWriter::FromSignal:
            EXPECT_TRUE(WriteFileFromSignal(target.c_str(), "new", 3));
            EXPECT_EQ(WhatIsAt(target), "file new");
            break;
        case TWriter::FolderProbe:
            EXPECT_TRUE(FolderWritable(folder));
            EXPECT_EQ(WhatIsAt(target), "none");
            break;
        }
        for (size_t i = 0; i < std::size(taken); ++i)
            EXPECT_EQ(WhatIsAt(taken[i]), before[i]) << taken[i];
        EXPECT_EQ(WhatIsAt(dir.File("outside")), "file the player's");
        EXPECT_EQ(WhatIsAt(dir.File("made through a link")), "none");
        EXPECT_EQ(NamesIn(folder).size(), std::size(taken) + (writer == TWriter::FolderProbe ? 0 : 1));
    }
    // With every name it would try taken, the write fails, and says so of the temporary file's folder, not
    // of the file: that stays as it was.
    const std::string full = dir.File("full/");
    ASSERT_TRUE(MakeDir(full));
    const unsigned long next = NextTempNumber(full);
    WriteTextFile(full + "game.ini", "old");
    for (unsigned long n = next; n < next + 100; ++n)
        ASSERT_TRUE(MakeDir(full + TempName(getpid(), n)));
    std::string why;
    EXPECT_FALSE(WriteFileAtomic(full + "game.ini", "new", 3, &why));
    EXPECT_EQ(why, "every name for a temporary file in " + dir.File("full") + " is taken");
    EXPECT_EQ(WhatIsAt(full + "game.ini"), "file old");
}

// What already stands at the file's name: nothing, a file, or a link (which the new file replaces; the
// file it names is left as it was) is written; a file the player made read-only is kept, and so is a
// folder or a named pipe, with the reason. The handler of a fatal signal keeps the same rule.
TEST(FileWriter, OnlyAFileOrALinkIsReplaced) {
    struct Case {
        const char *name;
        void (*make)(const TempDir &dir, const std::string &at);
        bool written;
        const char *why, *after;
    };
    const Case cases[] = {
        {"nothing", [](const TempDir &, const std::string &) {}, true, "", "file new"},
        {"a file", [](const TempDir &, const std::string &at) { WriteTextFile(at, "old"); }, true, "",
         "file new"},
        {"a read-only file",
         [](const TempDir &, const std::string &at) {
             WriteTextFile(at, "old");
             chmod(at.c_str(), 0444);
         },
         false, "it is read-only", "file old"},
        {"a link to the player's file",
         [](const TempDir &dir, const std::string &at) {
             WriteTextFile(dir.File("mine"), "the player's");
             symlink(dir.File("mine").c_str(), at.c_str());
         },
         true, "", "file new"},
        {"a link that names no file yet",
         [](const TempDir &dir, const std::string &at) { symlink(dir.File("mine").c_str(), at.c_str()); },
         true, "", "file new"},
        {"a folder", [](const TempDir &, const std::string &at) { MakeDir(at); }, false,
         "it is a folder, not a file", "folder"},
        {"a named pipe", [](const TempDir &, const std::string &at) { mkfifo(at.c_str(), 0600); }, false,
         "it is a named pipe, not a file", "pipe"},
    };
    for (const Case &c : cases)
        for (bool fromSignal : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromSignal ? ", from a signal handler" : ""));
            TempDir dir;
            MakeDir(dir.File("game"));
            const std::string at = dir.File("game/Error Map.txt");
            c.make(dir, at);
            const std::string mine = WhatIsAt(dir.File("mine"));
            std::string why;
            char words[64] = "";
            const bool written = fromSignal ? WriteFileFromSignal(at.c_str(), "new", 3, words, sizeof words)
                                            : WriteFileAtomic(at, "new", 3, &why);
            if (fromSignal)
                why = words;
            EXPECT_EQ(written, c.written);
            EXPECT_EQ(why, c.why);
            EXPECT_EQ(WhatIsAt(at), c.after);
            EXPECT_EQ(WhatIsAt(dir.File("mine")), mine);
            EXPECT_EQ(NamesIn(dir.File("game")), std::vector<std::string>{"Error Map.txt"}) << "a stray file";
        }
}

// A new file of a numbered series never replaces what takes its name between the look and the rename
// (another copy of the game's file, a link, a folder): it goes under the next free name, and what took
// the name is left as it was.
TEST(FileWriter, ANewFileOfASeriesReplacesNothingThatTakesItsNameMeanwhile) {
    struct Case {
        const char *name;
        void (*take)(const std::string &at);
        const char *after;
    };
    static const Case cases[] = {
        {"nothing", [](const std::string &) {}, "none"},
        {"another copy's file", [](const std::string &at) { WriteTextFile(at, "theirs"); }, "file theirs"},
        {"a link", [](const std::string &at) { symlink("elsewhere", at.c_str()); }, "link to elsewhere"},
        {"a folder", [](const std::string &at) { MakeDir(at); }, "folder"},
    };
    static const Case *taking = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteTextFile(dir.File("0.bmp"), "kept");
        taking = &c;
        SetBeforePutAsNew([](const std::string &at) {
            if (at.ends_with("/1.bmp"))
                taking->take(at);
        });
        std::string placed, why;
        const bool written = WriteNewFileAtomic(
            dir.Path(), [&](int n) { return dir.File(std::to_string(n) + ".bmp"); }, "new", 3, placed, &why);
        SetBeforePutAsNew(nullptr);
        ASSERT_TRUE(written) << why;
        const bool taken = std::string(c.after) != "none";
        EXPECT_EQ(placed, dir.File(taken ? "2.bmp" : "1.bmp"));
        EXPECT_EQ(WhatIsAt(placed), "file new");
        EXPECT_EQ(WhatIsAt(dir.File("0.bmp")), "file kept");
        if (taken) {
            EXPECT_EQ(WhatIsAt(dir.File("1.bmp")), c.after);
        }
        EXPECT_EQ(NamesIn(dir.Path()).size(), taken ? 3u : 2u) << "a stray file";
    }
}

// A crash report that does not fit (a file-size limit, a full disk) is not said to be written, the reason
// is said, and the report of an earlier run stays whole: the new one is written beside it first.
TEST(FileWriter, AWriteFromASignalHandlerThatFallsShortKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("report");
    const std::string text(1000, 'x');
    for (rlim_t limit : {rlim_t{0}, rlim_t{100}}) {
        SCOPED_TRACE(limit);
        WriteTextFile(path, "the last run's report");
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        small.rlim_cur = limit;
        const auto handler = std::signal(SIGXFSZ, SIG_IGN); // the failed write is then an error, not a signal
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        char why[64] = "";
        const bool cut = WriteFileFromSignal(path.c_str(), text.data(), text.size(), why, sizeof why);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
        EXPECT_FALSE(cut);
        EXPECT_EQ(std::string(why), std::strerror(EFBIG));
        EXPECT_EQ(ReadTextFile(path), "the last run's report");
        EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"report"});
    }
    EXPECT_TRUE(WriteFileFromSignal(path.c_str(), text.data(), text.size()));
    EXPECT_EQ(ReadTextFile(path), text);
}

// At the start only what a run of the game left behind is removed: a regular file of this user under a
// name exactly as the game writes it, that no running game holds. A process id now taken by another
// program (process 1 always runs) does not keep a leftover for ever; one a running game still writes (it
// holds it locked) or has just made is kept.
TEST(FileWriter, OnlyTheLeftoversOfARunAreRemoved) {
    TempDir dir;
    const std::string folder = dir.File("game/");
    ASSERT_TRUE(MakeDir(folder));
    WriteTextFile(dir.File("mine"), "the player's");
    const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    auto plain = [&](const std::string &name) {
        WriteTextFile(folder + name, "half");
        utimensat(AT_FDCWD, (folder + name).c_str(), old, 0);
    };
    const std::string removed[] = {".duskvorth-4999999-0.tmp", ".duskvorth-4999999-12.tmp",
                                   ".duskvorth-1-0.tmp"};
    const std::string kept[] = {".duskvorth-0999999-0.tmp",  ".duskvorth-4999999-00.tmp",
                                ".duskvorth-4999999-0.bak",  ".duskvorth-4999999-abc.tmp",
                                ".duskvorth-4999999-0.tmp~", ".duskvorth-+4999999-0.tmp",
                                ".duskvorth-4999999-0",      ".duskvorth--4999999-0.tmp",
                                "duskvorth-4999999-0.tmp",   ".duskvorth-4999999-0.TMP"};
    for (const std::string &name : removed)
        plain(name);
    for (const std::string &name : kept)
        plain(name);
    // A link, a folder and a pipe of the game's names are no file the game made.
    ASSERT_EQ(symlink(dir.File("mine").c_str(), (folder + ".duskvorth-4999998-0.tmp").c_str()), 0);
    ASSERT_TRUE(MakeDir(folder + ".duskvorth-4999998-1.tmp"));
    ASSERT_EQ(mkfifo((folder + ".duskvorth-4999998-2.tmp").c_str(), 0600), 0);
    // Another user's file is not this user's leftover (only root can give a file away).
    plain(".duskvorth-4999998-3.tmp");
    const bool givenAway = chown((folder + ".duskvorth-4999998-3.tmp").c_str(), 65534, 65534) == 0;
    // Written now by a running game: locked, or made a moment ago.
    plain(".duskvorth-1-1.tmp");
    const int held = open((folder + ".duskvorth-1-1.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    WriteTextFile(folder + ".duskvorth-1-2.tmp", "half");
    const timespec soon[2] = {{std::time(nullptr) + 3600, 0}, {std::time(nullptr) + 3600, 0}};
    utimensat(AT_FDCWD, (folder + ".duskvorth-1-2.tmp").c_str(), soon, 0); // whatever the machine's speed

    EXPECT_EQ(RemoveStaleTempFiles(folder), static_cast<int>(std::size(removed)) + (givenAway ? 0 : 1));
    close(held);
    for (const std::string &name : removed)
        EXPECT_EQ(WhatIsAt(folder + name), "none") << name;
    for (const std::string &name : kept)
        EXPECT_EQ(WhatIsAt(folder + name), "file half") << name;
    EXPECT_EQ(WhatIsAt(folder + ".duskvorth-4999998-0.tmp"), "link to " + dir.File("mine"));
    EXPECT_EQ(WhatIsAt(dir.File("mine")), "file the player's");
    EXPECT_EQ(WhatIsAt(folder + ".duskvorth-4999998-1.tmp"), "folder");
    EXPECT_EQ(WhatIsAt(folder + ".duskvorth-4999998-2.tmp"), "pipe");
    if (givenAway) {
        EXPECT_EQ(WhatIsAt(folder + ".duskvorth-4999998-3.tmp"), "file half");
    }
    EXPECT_EQ(WhatIsAt(folder + ".duskvorth-1-1.tmp"), "file half");
    EXPECT_EQ(WhatIsAt(folder + ".duskvorth-1-2.tmp"), "file half");
}

// Each step of rewriting a file that a file system may refuse: one the file does without when the file
// system cannot do it (its permissions, where none are kept; its lock, where there are none; a sync the
// file system cannot make; the folder's sync after the rename) is passed over and the file written, with
// the permissions of the file it replaces all the same where they are kept. Any other refusal fails the
// write with its reason, the old file kept and nothing left behind. The handler of a fatal signal keeps
// the same rules and says the same reasons.
TEST(FileWriter, ARefusedStepIsPassedOverOrFailsTheWriteWithItsReason) {
    struct Case {
        TWriteStep step;
        std::vector<int> writtenWith;
    };
    const std::vector<int> every(std::begin(Refusals), std::end(Refusals));
    const Case cases[] = {
        {TWriteStep::MakeTemp, {}},
        {TWriteStep::Permissions, every},
        {TWriteStep::Lock, every},
        {TWriteStep::Write, {}},
        {TWriteStep::SyncFile, {ENOSYS, EOPNOTSUPP, EINVAL}},
        {TWriteStep::Rename, {}},
        {TWriteStep::SyncFolder, every},
    };
    const mode_t mask = umask(022);
    for (const Case &c : cases)
        for (int error : Refusals)
            for (bool fromSignal : {false, true}) {
                SCOPED_TRACE("step " + std::to_string(static_cast<int>(c.step)) + " refused with " +
                             std::strerror(error) + (fromSignal ? ", from a signal handler" : ""));
                TempDir dir;
                const std::string at = dir.File("game.ini");
                WriteTextFile(at, "old");
                ASSERT_EQ(chmod(at.c_str(), 0640), 0);
                std::string why;
                bool written = false;
                {
                    RefusingFileSystem refusing({{c.step, error}});
                    if (fromSignal) {
                        char words[128] = "";
                        written = WriteFileFromSignal(at.c_str(), "new", 3, words, sizeof words);
                        why = words;
                    } else {
                        written = WriteFileAtomic(at, "new", 3, &why);
                    }
                }
                const bool expected = Among(c.writtenWith, error);
                EXPECT_EQ(written, expected);
                EXPECT_EQ(WhatIsAt(at), expected ? "file new" : "file old");
                EXPECT_EQ(why, expected ? "" : std::strerror(error));
                struct stat st {};
                ASSERT_EQ(stat(at.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0640u);
                EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"game.ini"}) << "a stray file";
            }
    umask(mask);
}

// A new file of a numbered series where the file system cannot rename only to a free name (FUSE answers
// EINVAL), nor make a hard link (FAT and exFAT answer EPERM): the next way is taken, and the file takes the
// first free name all the same. A way that fails otherwise fails the write with its reason and leaves
// nothing behind, and the name the file would have taken is given.
TEST(FileWriter, ANewFileTakesTheNextWayWhereTheFileSystemHasNotTheFirst) {
    struct Case {
        std::vector<std::pair<TWriteStep, int>> before;
        TWriteStep step;
        std::vector<int> writtenWith;
    };
    const std::vector<int> cannot = {ENOSYS, EPERM, EOPNOTSUPP, EINVAL};
    const std::vector<std::pair<TWriteStep, int>> fat = {{TWriteStep::RenameNoReplace, EINVAL},
                                                         {TWriteStep::Link, EPERM}};
    const Case cases[] = {
        {{}, TWriteStep::RenameNoReplace, cannot},
        {{{TWriteStep::RenameNoReplace, EINVAL}}, TWriteStep::Link, cannot},
        {fat, TWriteStep::Claim, {}},
        {fat, TWriteStep::Rename, {}},
        {fat, TWriteStep::SyncFile, {ENOSYS, EOPNOTSUPP, EINVAL}},
        {fat, TWriteStep::SyncFolder, std::vector<int>(std::begin(Refusals), std::end(Refusals))},
    };
    for (const Case &c : cases)
        for (int error : Refusals) {
            SCOPED_TRACE("step " + std::to_string(static_cast<int>(c.step)) + " refused with " +
                         std::strerror(error) + " after " + std::to_string(c.before.size()));
            TempDir dir;
            WriteTextFile(dir.File("0.bmp"), "kept");
            std::string placed, why;
            bool written = false;
            {
                std::vector<std::pair<TWriteStep, int>> refused = c.before;
                refused.emplace_back(c.step, error);
                RefusingFileSystem refusing(refused);
                written = WriteNewFileAtomic(
                    dir.Path(), [&](int n) { return dir.File(std::to_string(n) + ".bmp"); }, "new", 3, placed,
                    &why);
            }
            const bool expected = Among(c.writtenWith, error);
            EXPECT_EQ(written, expected);
            EXPECT_EQ(placed, dir.File("1.bmp"));
            EXPECT_EQ(why, expected ? "" : std::strerror(error));
            EXPECT_EQ(WhatIsAt(dir.File("0.bmp")), "file kept");
            EXPECT_EQ(WhatIsAt(dir.File("1.bmp")), expected ? "file new" : "none");
            EXPECT_EQ(NamesIn(dir.Path()).size(), expected ? 2u : 1u) << "a stray file";
        }
}

// Where neither renaming to a free name nor a hard link works (exFAT), another copy of the game that takes
// the name at any moment before this one's file is in place keeps its file: this one takes the next.
TEST(FileWriter, WithoutRenameToAFreeNameOrLinksAnotherCopysNewFileIsKept) {
    static TWriteStep taking = TWriteStep::Claim;
    static bool theirsMade = false;
    for (TWriteStep when : {TWriteStep::Claim, TWriteStep::Rename}) {
        SCOPED_TRACE(when == TWriteStep::Claim ? "before the claim" : "before the rename");
        TempDir dir;
        WriteTextFile(dir.File("0.bmp"), "kept");
        taking = when;
        theirsMade = false;
        SetWriteStepSeam([](TWriteStep step, const char *path) {
            if (step == TWriteStep::RenameNoReplace)
                return EINVAL;
            if (step == TWriteStep::Link)
                return EPERM;
            if (step == taking && std::string(path).ends_with("/1.bmp") && !theirsMade) {
                // The other copy takes a name as this one does: only when nothing has it.
                const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                theirsMade = fd >= 0;
                if (fd >= 0) {
                    EXPECT_EQ(write(fd, "theirs", 6), 6);
                    close(fd);
                }
            }
            return 0;
        });
        std::string placed, why;
        const bool written = WriteNewFileAtomic(
            dir.Path(), [&](int n) { return dir.File(std::to_string(n) + ".bmp"); }, "new", 3, placed, &why);
        SetWriteStepSeam(nullptr);
        ASSERT_TRUE(written) << why;
        EXPECT_EQ(WhatIsAt(placed), "file new");
        if (theirsMade) {
            EXPECT_EQ(WhatIsAt(dir.File("1.bmp")), "file theirs");
            EXPECT_EQ(placed, dir.File("2.bmp"));
        }
        EXPECT_EQ(WhatIsAt(dir.File("0.bmp")), "file kept");
        EXPECT_EQ(NamesIn(dir.Path()).size(), theirsMade ? 3u : 2u) << "a stray file";
    }
}

// Three copies of the game writing new files of one series at once, on a file system with neither way
// (as exFAT through FUSE), keep every file, each under a name of its own.
TEST(FileWriter, ThreeCopiesWritingNewFilesAtOnceKeepEveryOne) {
    TempDir dir;
    constexpr int Copies = 3, Files = 50;
    std::vector<pid_t> copies;
    for (int copy = 0; copy < Copies; ++copy) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SetWriteStepSeam([](TWriteStep step, const char *) {
                return step == TWriteStep::RenameNoReplace ? EINVAL : step == TWriteStep::Link ? EPERM : 0;
            });
            int failed = 0;
            for (int i = 0; i < Files; ++i) {
                const std::string text = std::to_string(copy) + "-" + std::to_string(i);
                std::string placed;
                if (!WriteNewFileAtomic(
                        dir.Path(), [&](int n) { return dir.File(std::to_string(n) + ".bmp"); }, text.data(),
                        text.size(), placed))
                    ++failed;
            }
            _exit(failed == 0 ? 0 : 1);
        }
        copies.push_back(pid);
    }
    for (pid_t pid : copies) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> texts;
    for (const std::string &name : NamesIn(dir.Path()))
        texts.push_back(ReadTextFile(dir.File(name)));
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> written;
    for (int copy = 0; copy < Copies; ++copy)
        for (int i = 0; i < Files; ++i)
            written.push_back(std::to_string(copy) + "-" + std::to_string(i));
    std::sort(written.begin(), written.end());
    EXPECT_EQ(texts.size(), written.size()) << "files kept of those written";
    EXPECT_EQ(texts, written);
}

// Where the file system keeps no locks (a network folder mounted without them answers ENOLCK), a
// temporary file whose process runs may be one it writes still: kept, however old. One whose process has
// ended is a leftover all the same.
TEST(FileWriter, WithoutLocksTheTemporaryFileOfARunningProcessIsKept) {
    for (int error : Refusals) {
        SCOPED_TRACE(std::strerror(error));
        TempDir dir;
        const std::time_t now = std::time(nullptr);
        const timespec old[2] = {{now - 3600, 0}, {now - 3600, 0}};
        for (const std::string &name : {TempName(1, 0), TempName(4999999, 0)}) {
            WriteTextFile(dir.File(name), "half");
            utimensat(AT_FDCWD, dir.File(name).c_str(), old, 0);
        }
        int removed = 0;
        {
            RefusingFileSystem refusing({{TWriteStep::Lock, error}});
            removed = RemoveStaleTempFiles(dir.Path(), now);
        }
        EXPECT_EQ(removed, 1);
        EXPECT_EQ(WhatIsAt(dir.File(TempName(1, 0))), "file half");
        EXPECT_EQ(WhatIsAt(dir.File(TempName(4999999, 0))), "none");
    }
}

// A temporary file another program holds locked the moment it is made (a copy of the game starting, looking
// at whether it is a leftover) is not written unlocked, where a copy starting later would take it for one
// whose process id another program has: it is made again under the next number, and it is locked while it
// is written, whichever way it is written.
TEST(FileWriter, ATemporaryFileIsLockedWhileItIsWritten) {
    static int locks = 0;
    static int writes = 0, lockedWrites = 0;
    for (TWriter writer : {TWriter::Whole, TWriter::FromSignal}) {
        for (bool series : {false, true}) {
            if (series && writer == TWriter::FromSignal)
                continue;
            SCOPED_TRACE(writer == TWriter::FromSignal ? "from a signal handler" : series ? "new" : "whole");
            TempDir dir;
            locks = writes = lockedWrites = 0;
            SetWriteStepSeam([](TWriteStep step, const char *path) {
                if (step == TWriteStep::Lock && locks++ == 0)
                    return EWOULDBLOCK;
                if (step == TWriteStep::Write) {
                    const int fd = open(path, O_RDONLY | O_CLOEXEC);
                    ++writes;
                    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
                        ++lockedWrites;
                    if (fd >= 0)
                        close(fd);
                }
                return 0;
            });
            std::string placed;
            const bool written =
                series ? WriteNewFileAtomic(
                             dir.Path(), [&](int n) { return dir.File(std::to_string(n) + ".bmp"); }, "new",
                             3, placed)
                : writer == TWriter::FromSignal ? WriteFileFromSignal(dir.File("game.ini").c_str(), "new", 3)
                                                : WriteFileAtomic(dir.File("game.ini"), "new", 3);
            SetWriteStepSeam(nullptr);
            EXPECT_TRUE(written);
            EXPECT_GT(writes, 0);
            EXPECT_EQ(lockedWrites, writes);
            EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{series ? "0.bmp" : "game.ini"});
        }
    }
}

// The age that tells a temporary file just made from one a run left behind: under the id of a running
// process, one 5 seconds old is kept (its game may have made it a moment ago), one a minute old that
// nobody holds is a leftover (the id another program's now).
TEST(FileWriter, ATemporaryFileOfARunningProcessIsALeftoverOnlyOnceItIsOld) {
    TempDir dir;
    const std::time_t now = std::time(nullptr);
    for (const auto &[name, age] : {std::pair{TempName(1, 5), 5}, std::pair{TempName(1, 60), 60}}) {
        WriteTextFile(dir.File(name), "half");
        const timespec at[2] = {{now - age, 0}, {now - age, 0}};
        utimensat(AT_FDCWD, dir.File(name).c_str(), at, 0);
    }
    EXPECT_EQ(RemoveStaleTempFiles(dir.Path(), now), 1);
    EXPECT_EQ(WhatIsAt(dir.File(TempName(1, 5))), "file half");
    EXPECT_EQ(WhatIsAt(dir.File(TempName(1, 60))), "none");
}

// A new file's folder must be named: an empty one names none (and no file is made anywhere).
TEST(FileWriter, ANewFileInNoFolderIsRefused) {
    AtomicFileWriter file;
    EXPECT_FALSE(file.OpenNew(""));
    EXPECT_EQ(file.Failure(), std::strerror(ENOENT));
    EXPECT_FALSE(file.Append("new", 3));
}

// A file of another user that only that user may write is kept, and said to be not writable by this user
// (it is not marked read-only); the handler of a fatal signal says the same.
TEST(FileWriter, AnotherUsersFileIsSaidNotWritableByThisUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can be another user";
    TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    const std::string at = dir.File("game.ini");
    WriteTextFile(at, "theirs");
    ASSERT_EQ(chmod(at.c_str(), 0644), 0);
    // Said on the terminal by the other user's run: each way's words.
    auto asAnotherUser = [&at] {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        std::string why;
        std::string kept;
        char words[64] = "";
        const bool written = WriteFileAtomic(at, "new", 3, &why) ||
                             WriteFileFromSignal(at.c_str(), "new", 3, words, sizeof words);
        const bool readOnly = FileReadOnly(at, &kept);
        std::fprintf(stderr, "%s|%s|%s\n", why.c_str(), words, kept.c_str());
        _exit(!written && readOnly ? 0 : 1);
    };
    EXPECT_EXIT(asAnotherUser(), ::testing::ExitedWithCode(0),
                "^it is not writable by this user\\|it is not writable by this user\\|it is not writable by "
                "this user\n$");
    EXPECT_EQ(WhatIsAt(at), "file theirs");
    // Marked read-only, it is said so.
    ASSERT_EQ(chmod(at.c_str(), 0444), 0);
    std::string why;
    EXPECT_TRUE(FileReadOnly(at, &why));
    EXPECT_EQ(why, "it is read-only");
}

// A handler of a fatal signal says the reason of a failed write as the C library says it, from a table it
// may read there; an error not in it by its number. A small room holds the start of it.
TEST(FileWriter, ASignalHandlerSaysAnErrorAsTheCLibraryDoes) {
    char out[128];
    for (int error :
         {ENOSPC, EDQUOT, EFBIG,  EIO,    EACCES, EPERM,      EROFS,  ENOENT, ENOTDIR,  EISDIR, ENAMETOOLONG,
          ELOOP,  EMFILE, ENFILE, ENOMEM, ENOSYS, EOPNOTSUPP, EINVAL, ENOLCK, ENOTCONN, ESTALE})
        EXPECT_EQ(std::string(ErrorTextFromSignal(error, out, sizeof out)), std::strerror(error));
    for (int error = 1; error < 140; ++error) {
        if (const std::string said = ErrorTextFromSignal(error, out, sizeof out);
            said != "error " + std::to_string(error)) {
            EXPECT_EQ(said, std::strerror(error));
        }
    }
    EXPECT_EQ(std::string(ErrorTextFromSignal(4321, out, sizeof out)), "error 4321");
    char small[8];
    EXPECT_EQ(std::string(ErrorTextFromSignal(ENOSPC, small, sizeof small)), "No spac");
}
} // namespace
