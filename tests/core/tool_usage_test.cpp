// The tools and scripts answer --help with their usage (status 0, nothing done), and a bad option or
// value with the reason and the usage (status 2); the README shows each one's usage and the environment
// variables it reads.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

const std::string Source = DUSKVORTH_SOURCE_DIR, Build = DUSKVORTH_BINARY_DIR;

struct ToolRun {
    int Status = -1;
    std::string Out, Err;
};

// Runs a tool of the build (or a script of tools/) in the folder. A script finds a `cmake` first on its
// path that only fails: one that took --help for something else would build nothing.
ToolRun RunTool(const TempDir &dir, const std::string &tool, const std::string &args) {
    const bool script = tool.ends_with(".sh");
    std::filesystem::create_directories(dir.File("stub"));
    WriteTextFile(dir.File("stub/cmake"), "#!/bin/sh\necho 'cmake must not run' >&2\nexit 97\n");
    std::filesystem::permissions(dir.File("stub/cmake"), std::filesystem::perms::owner_all);
    const std::string program = script ? Source + "/tools/" + tool : Build + "/" + tool;
    const std::string cmd = "cd '" + dir.Path() + "work' && PATH='" + dir.File("stub") + "':\"$PATH\" '" +
                            program + "' " + args + " > '" + dir.File("out") + "' 2> '" + dir.File("err") +
                            "' < /dev/null";
    std::filesystem::create_directories(dir.File("work"));
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadTextFile(dir.File("out")),
            ReadTextFile(dir.File("err"))};
}

// The variables a script reads from the environment: those it gives a default ("${NAME:-...}").
std::set<std::string> EnvironmentOf(const std::string &script) {
    const std::string text = ReadTextFile(Source + "/tools/" + script);
    const std::regex read(R"(\$\{([A-Z][A-Z0-9_]*):-)");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), read); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

struct Tool {
    const char *name;
    std::vector<const char *> badLines; // each refused with status 2
};

const std::vector<Tool> &Tools() {
    static const std::vector<Tool> tools = {
        {"make_demo_data", {"--bogus", "a b"}},
        {"make_fuzz_seeds", {"--bogus", "a b"}},
        {"make_map_seeds", {"--bogus", "a b"}},
        {"make_map_pictures", {"--bogus", "a", "a b c"}},
        {"make_pak", {"--bogus", "a", "a -x"}},
        {"measure_sound", {"--bogus", "a.wav abc", "a.wav 0.5x", "a.wav 0.5 c"}},
        {"hostile_peer",
         {"--bogus", "--port 43001abc", "--port", "--level 20 --port 3", "--forge --pause-flood"}},
        {"play_levels.sh", {"--bogus", "build 20", "build x"}},
        {"net_soak.sh", {"--bogus", "--build", "--seconds 5 --hostile", "--seconds"}},
        {"soak.sh", {"--bogus", "extra"}},
        {"fuzz.sh", {"--bogus", "ten", "60 no_such_reader"}},
        {"tsan.sh", {"--bogus", "extra"}},
    };
    return tools;
}

TEST(ToolUsage, HelpShowsTheUsageAndDoesNothingElse) {
    const std::string readme = OneSpaced(ReadTextFile(Source + "/README.md"));
    for (const Tool &t : Tools()) {
        SCOPED_TRACE(t.name);
        const std::string name = t.name;
        const bool script = name.ends_with(".sh");
        const std::string shown = script ? "tools/" + name : name;
        TempDir dir;
        for (const char *help : {"--help", "-h"}) {
            const ToolRun run = RunTool(dir, name, help);
            EXPECT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(run.Out.rfind("usage: " + shown, 0), 0u) << run.Out;
            EXPECT_EQ(run.Err, "");
            EXPECT_TRUE(std::filesystem::is_empty(dir.File("work"))) << "it wrote nothing";
        }
        const std::string help = RunTool(dir, name, "--help").Out;
        const std::string synopsis = help.substr(7, help.find('\n') - 7);
        EXPECT_NE(readme.find(OneSpaced((script ? "" : "build/") + synopsis)), std::string::npos)
            << "the README shows: " << synopsis;
        if (script)
            for (const std::string &variable : EnvironmentOf(name)) {
                EXPECT_NE(help.find(variable), std::string::npos) << variable << " is not in --help";
                EXPECT_NE(readme.find("`" + variable), std::string::npos)
                    << variable << " is not in the README";
            }
    }
}

TEST(ToolUsage, ABadOptionOrValueIsToldWithTheUsage) {
    for (const Tool &t : Tools()) {
        const std::string name = t.name;
        const bool script = name.ends_with(".sh");
        const std::string shown = script ? "tools/" + name : name;
        // A script's messages name it without its extension, as its other messages do.
        const std::string teller = script ? name.substr(0, name.size() - 3) : name;
        for (const char *line : t.badLines) {
            SCOPED_TRACE(name + " " + line);
            TempDir dir;
            const ToolRun run = RunTool(dir, name, line);
            EXPECT_EQ(run.Status, 2) << run.Err;
            EXPECT_EQ(run.Err.rfind(teller + ": ", 0), 0u) << run.Err;
            EXPECT_NE(run.Err.find("\nusage: " + shown), std::string::npos) << run.Err;
            EXPECT_EQ(run.Out, "");
            EXPECT_TRUE(std::filesystem::is_empty(dir.File("work"))) << "it wrote nothing";
        }
    }
}

// A data folder that is not there is a failure with its reason, not a run that found nothing to draw.
TEST(ToolUsage, MapPicturesOfAMissingDataFolderFail) {
    TempDir dir;
    const ToolRun run = RunTool(dir, "make_map_pictures", "'" + dir.File("nothing") + "' pictures");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("make_map_pictures: " + dir.File("nothing") + ": no data folder"),
              std::string::npos)
        << run.Err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("work"))) << "no pictures folder either";
}

} // namespace
