// The one way the game writes its files: a temporary file made new beside the file, never through a link
// nor over anything already there, renamed over the file's name; the same from a fatal-signal handler. At
// the start, only the temporary files a run left behind are removed.
#include "platform/files.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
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
            const bool written =
                fromSignal ? WriteFileFromSignal(at.c_str(), "new", 3) : WriteFileAtomic(at, "new", 3, &why);
            EXPECT_EQ(written, c.written);
            if (!fromSignal) {
                EXPECT_EQ(why, c.why);
            }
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

// A crash report that does not fit (a file-size limit, a full disk) is not said to be written, and the
// report of an earlier run stays whole: the new one is written beside it first.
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
        const bool cut = WriteFileFromSignal(path.c_str(), text.data(), text.size());
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
        EXPECT_FALSE(cut);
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
} // namespace
