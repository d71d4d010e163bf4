/*
 * Lets a test program start itself again, filtered to some tests, under a virtual X server.
 */
#include "tests/support/xvfb_child.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

bool ProgramOnPath(const std::string &name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string SelfPath() {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    // readlink adds no terminating zero, so the length comes from its result.
    return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

int RunSelfUnderXvfb(const std::string &Variables, const std::string &Filter, const std::string &LogPath) {
    // Inherited shard settings would make the child skip some of the filtered tests.
    const std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX SDL_VIDEODRIVER=x11 " +
                                Variables + " xvfb-run -a -s '-screen 0 1024x768x24' '" + SelfPath() +
                                "' --gtest_filter='" + Filter + "' > '" + LogPath + "' 2>&1";
    return std::system(command.c_str());
}
