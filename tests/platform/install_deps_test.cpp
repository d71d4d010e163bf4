// The dependency installer on a machine where another package manager holds the package lock: it waits
// (saying so) and goes on when the lock is free, gives up after its bound, and fails at once on any other
// error. apt-get, dpkg-query and id are stand-ins on the PATH; nothing is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/support/temp_dir.h"

namespace {

void Tool(const TempDir &dir, const std::string &name, const std::string &body) {
    WriteTextFile(dir.File("bin/" + name), "#!/bin/sh\n" + body);
    chmod(dir.File("bin/" + name).c_str(), 0755);
}

TEST(InstallDeps, WaitsABoundedTimeForAnotherPackageManagersLock) {
    const struct {
        const char *what;
        int lockedCalls; // apt-get calls that find the lock held (-1: always)
        bool otherError;
        int wait; // seconds
        int status;
        const char *said;
        int installs;
    } rows[] = {
        {"the lock is freed while it waits", 2, false, 60, 0, "waiting for it", 1},
        {"the lock is not freed in time", -1, false, 0, 1, "giving up", 0},
        {"another error", 0, true, 60, 1, "E: Unable to locate package", 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        TempDir dir;
        mkdir(dir.File("bin").c_str(), 0755);
        Tool(dir, "dpkg-query", "exit 1\n"); // every package missing
        Tool(dir, "id", "echo 0\n");         // root: no sudo
        const std::string calls = dir.File("calls");
        Tool(dir, "apt-get",
             "n=$(cat '" + calls + "' 2>/dev/null || echo 0); echo $((n + 1)) > '" + calls + "'\n" +
                 (r.otherError
                      ? std::string("echo 'E: Unable to locate package x' >&2; exit 100\n")
                      : "if [ " + std::to_string(r.lockedCalls) + " -lt 0 ] || [ $n -lt " +
                            std::to_string(r.lockedCalls) +
                            " ]; then echo 'E: Could not get lock /var/lib/dpkg/lock-frontend. It is "
                            "held by process 42 (apt-get)' >&2; exit 100; fi\n"
                            "case \"$*\" in *install*) echo installed >> '" +
                            dir.File("installs") + "';; esac\nexit 0\n"));
        const std::string command = "PATH='" + dir.File("bin") +
                                    ":/usr/bin:/bin' DUSKVORTH_APT_LOCK_WAIT=" + std::to_string(r.wait) +
                                    " " + "DUSKVORTH_APT_LOCK_POLL=0.1 '" + DUSKVORTH_SOURCE_DIR +
                                    "/scripts/install-deps.sh' > '" + dir.File("out") + "' 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), r.status);
        const std::string out = ReadTextFile(dir.File("out"));
        EXPECT_NE(out.find(r.said), std::string::npos) << out;
        const std::string installs = ReadTextFile(dir.File("installs"));
        EXPECT_EQ(installs.size(), r.installs * std::string("installed\n").size()) << out;
    }
}

} // namespace
