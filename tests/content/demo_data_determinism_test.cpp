// The demo-data generator is deterministic: two runs of it write the same files, byte for byte, so the
// stored pictures and every check over the data hold on any machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every file under the folder by its relative path, with its bytes.
std::map<std::string, std::vector<char>> FilesUnder(const std::string &folder) {
    std::map<std::string, std::vector<char>> files;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[fs::relative(e.path(), folder).string()] =
            std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

TEST(DemoDataGenerator, TwoRunsWriteIdenticalFiles) {
    // The first run is the one that wrote the demo data beside the build; the second writes a folder
    // of its own.
    const std::string tool = std::string(DUSKVORTH_BINARY_DIR) + "/make_demo_data";
    TempDir second;
    ASSERT_EQ(std::system(("'" + tool + "' '" + second.Path() + "data' > /dev/null").c_str()), 0);
    const auto a = FilesUnder(std::string(DUSKVORTH_BINARY_DIR) + "/data");
    const auto b = FilesUnder(second.Path() + "data");
    ASSERT_GE(b.size(), 3u); // the three archives at least
    for (const auto &[name, bytes] : b) {
        if (name == ".generated")
            continue;
        const auto other = a.find(name);
        ASSERT_NE(other, a.end()) << name;
        EXPECT_TRUE(bytes == other->second) << name << " differs between two runs";
    }
    for (const auto &[name, bytes] : a)
        EXPECT_TRUE(name == ".generated" || b.count(name) != 0) << name << " is written by one run only";
}

} // namespace
