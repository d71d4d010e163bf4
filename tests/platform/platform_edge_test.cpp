// The game reaches the system only through the platform library: no file of the game includes a header
// of the window, sound, video, transport or HTTP libraries, nor a system header that the platform
// wraps. The platform library links those libraries privately, which keeps the headers of those that
// live in a folder of their own (SDL's) out of reach; the rest sit in the compiler's own search path,
// so their includes are checked here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The included paths (as written between the angle brackets or quotes) that belong to the platform.
const std::regex
    PlatformOnly(R"(^\s*#\s*include\s*[<"]((SDL|SDL2/|AL/|GL/|EGL/|X11/|enet/|curl/|libav|libsw|)"
                 R"(ogg/|vorbis/|sys/|arpa/|netinet/|net/if|x86intrin\.h|immintrin\.h|unistd\.h|)"
                 R"(fcntl\.h|poll\.h|dlfcn\.h|pthread\.h|signal\.h|ifaddrs\.h|netdb\.h)[^>"]*)[>"])");

// Every include of a platform header in the file, as "file:line: path".
std::vector<std::string> PlatformIncludes(const fs::path &file, const std::string &shownAs) {
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    std::smatch m;
    for (int n = 1; std::getline(in, line); ++n)
        if (std::regex_search(line, m, PlatformOnly))
            found.push_back(shownAs + ":" + std::to_string(n) + ": " + m[1].str());
    return found;
}

TEST(PlatformEdge, NoGameFileIncludesAHeaderThePlatformWraps) {
    const fs::path source = DUSKVORTH_SOURCE_DIR;
    std::vector<std::string> leaks = PlatformIncludes(source / "main.cpp", "main.cpp");
    size_t files = 1;
    for (const char *folder : {"core", "data", "render", "world", "creatures", "media", "frontend", "net"}) {
        ASSERT_TRUE(fs::is_directory(source / folder)) << folder;
        for (const fs::directory_entry &e : fs::recursive_directory_iterator(source / folder)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            ++files;
            for (std::string &leak : PlatformIncludes(e.path(), fs::relative(e.path(), source).string()))
                leaks.push_back(std::move(leak));
        }
    }
    EXPECT_GT(files, 100u); // the game's folders were found and read
    EXPECT_TRUE(leaks.empty()) << ::testing::PrintToString(leaks);
}

TEST(PlatformEdge, TheCheckSeesEachKindOfInclude) {
    const struct {
        const char *line;
        bool platform;
    } rows[] = {
        {"#include <SDL.h>", true},
        {"#include <AL/al.h>", true},
        {"#include <X11/Xlib.h>", true},
        {"#include <enet/enet.h>", true},
        {"#include <curl/curl.h>", true},
        {"#include <libavcodec/avcodec.h>", true},
        {"#include <libswscale/swscale.h>", true},
        {"#include <ogg/ogg.h>", true},
        {"#include <vorbis/codec.h>", true},
        {"#include <sys/mman.h>", true},
        {"#  include <x86intrin.h>", true},
        {"#include <unistd.h>", true},
        {"#include \"SDL_events.h\"", true},
        {"#include <cstdint>", false},
        {"#include \"platform/audio.h\"", false},
        {"#include <algorithm>", false},
        {"// #include is how <SDL.h> comes in", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(std::regex_search(std::string(r.line), PlatformOnly), r.platform) << r.line;
}

} // namespace
