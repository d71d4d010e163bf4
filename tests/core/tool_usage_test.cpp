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
#include <utility>
#include <vector>

namespace {

const std::string Source = DUSKVORTH_SOURCE_DIR, Build = DUSKVORTH_BINARY_DIR;

struct ToolRun {
    int Status = -1;
    std::string Out, Err;
};

// A script of tools/ by its name alone, any other by its path in the source tree.
std::string ScriptPath(const std::string &script) {
    return script.find('/') == std::string::npos ? "tools/" + script : script;
}

// A script's messages name it without its folder and extension, as its other messages do.
std::string ScriptTeller(const std::string &script) {
    const std::string file = script.substr(script.rfind('/') + 1);
    return file.substr(0, file.size() - 3);
}

// Runs a tool of the build (or a script) in the folder, with the environment's words before it. A script
// finds a `cmake` first on its path that only fails: one that took --help for something else would build
// nothing.
ToolRun RunTool(const TempDir &dir, const std::string &tool, const std::string &args,
                const std::string &environment = "") {
    const bool script = tool.ends_with(".sh");
    std::filesystem::create_directories(dir.File("stub"));
    WriteTextFile(dir.File("stub/cmake"), "#!/bin/sh\necho 'cmake must not run' >&2\nexit 97\n");
    std::filesystem::permissions(dir.File("stub/cmake"), std::filesystem::perms::owner_all);
    const std::string program = script ? Source + "/" + ScriptPath(tool) : Build + "/" + tool;
    const std::string cmd = "cd '" + dir.Path() + "work' && " + environment + " PATH='" + dir.File("stub") +
                            "':\"$PATH\" '" + program + "' " + args + " > '" + dir.File("out") + "' 2> '" +
                            dir.File("err") + "' < /dev/null";
    std::filesystem::create_directories(dir.File("work"));
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadTextFile(dir.File("out")),
            ReadTextFile(dir.File("err"))};
}

// The variables a script reads from the environment: those it gives a default ("${NAME:-...}").
std::set<std::string> EnvironmentOf(const std::string &script) {
    const std::string text = ReadTextFile(Source + "/" + ScriptPath(script));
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
         {"--bogus", "--port 43001abc", "--port", "--level 20 --port 3", "--forge --pause-flood",
          "--talk --say --help", "--name -h --port 3 --level 20", "--port +3", "--port ' 3'", "--hold all"}},
        {"list_service",
         {"--bogus", "--port 0", "--port", "--port --help", "--bind foo", "--bind 127.0.0.01", "--bind 1.2.3",
          "--bind 0x7f.0.0.1", "--name", "--port +27189", "--port ' 27189'", "--port '27189 '",
          "--check-interval -0", "--name 'a;b'", "--name \"$(printf 'Games\\r\\nhttp://x/;Forged')\"",
          "--url 'http://x/;Forged'", "--url \"$(printf 'http://x/\\nx')\""}},
        {"play_levels.sh", {"--bogus", "build 20", "build x"}},
        {"net_soak.sh", {"--bogus", "--build", "--seconds 5 --hostile", "--seconds"}},
        {"soak.sh", {"--bogus", "extra"}},
        {"fuzz.sh", {"--bogus", "ten", "60 no_such_reader"}},
        {"tsan.sh", {"--bogus", "extra"}},
        {"./test.sh", {"--bogus", "extra"}},
        {"scripts/check-format.sh", {"--bogus", "extra", "--fix extra"}},
    };
    return tools;
}

TEST(ToolUsage, HelpShowsTheUsageAndDoesNothingElse) {
    const std::string readme = OneSpaced(ReadTextFile(Source + "/README.md"));
    for (const Tool &t : Tools()) {
        SCOPED_TRACE(t.name);
        const std::string name = t.name;
        const bool script = name.ends_with(".sh");
        const std::string shown = script ? ScriptPath(name) : name;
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
        const std::string shown = script ? ScriptPath(name) : name;
        const std::string teller = script ? ScriptTeller(name) : name;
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

// A number a script reads from the environment that is no number is refused before anything runs.
TEST(ToolUsage, ABadNumberInTheEnvironmentIsToldWithTheUsage) {
    const std::pair<const char *, const char *> cases[] = {
        {"fuzz.sh", "FUZZ_JOBS=x"},
        {"fuzz.sh", "DUSKVORTH_JOBS=0"},
        {"net_soak.sh", "DUSKVORTH_JOBS=x"},
        {"soak.sh", "DUSKVORTH_JOBS=-3"},
        {"tsan.sh", "DUSKVORTH_JOBS=x"},
        {"./test.sh", "DUSKVORTH_JOBS=x"},
        {"./test.sh", "DUSKVORTH_TEST_SEED=abc"},
        {"./test.sh", "DUSKVORTH_FUZZ_SECONDS=ten"},
    };
    for (const auto &[script, environment] : cases) {
        SCOPED_TRACE(std::string(environment) + " " + script);
        TempDir dir;
        const ToolRun run = RunTool(dir, script, "", environment);
        EXPECT_EQ(run.Status, 2) << run.Err;
        EXPECT_EQ(run.Err.rfind(ScriptTeller(script) + ": ", 0), 0u) << run.Err;
        const std::string variable = std::string(environment).substr(0, std::string(environment).find('='));
        EXPECT_NE(run.Err.find(variable), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("\nusage: " + ScriptPath(script)), std::string::npos) << run.Err;
        EXPECT_TRUE(std::filesystem::is_empty(dir.File("work"))) << "it wrote nothing";
    }
}

// A benchmark program answers -h as --help, and refuses an option it does not know (status 2).
TEST(ToolUsage, ABenchmarkProgramAnswersHelpAndRefusesUnknownOptions) {
    if (!std::filesystem::exists(Build + "/bench_ping_stop"))
        GTEST_SKIP() << "the benchmarks are not built";
    TempDir dir;
    for (const char *help : {"--help", "-h"}) {
        const ToolRun run = RunTool(dir, "bench_ping_stop", help);
        EXPECT_EQ(run.Status, 0) << help << ": " << run.Err;
        EXPECT_NE(run.Out.find("--benchmark_filter"), std::string::npos) << help << ": " << run.Out;
    }
    const ToolRun bogus = RunTool(dir, "bench_ping_stop", "--bogus");
    EXPECT_EQ(bogus.Status, 2) << bogus.Err;
    EXPECT_NE(bogus.Err.find("--bogus"), std::string::npos) << bogus.Err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("work"))) << "it wrote nothing";
}

// A folder a tool cannot make (a file stands in its path) is a failure told with its name, never a
// silent one.
TEST(ToolUsage, AFolderThatCannotBeMadeIsTold) {
    TempDir dir;
    WriteTextFile(dir.File("file"), "in the way\n");
    const std::string blocked = dir.File("file") + "/folder";
    const std::pair<const char *, std::string> cases[] = {
        {"make_map_seeds", "'" + blocked + "'"},
        {"make_fuzz_seeds", "'" + blocked + "'"},
        {"make_demo_data", "'" + blocked + "'"},
        {"make_pak", "'" + blocked + "/x.pak' '" + Source + "/tools'"},
        {"make_map_pictures", "'" + Build + "/data' '" + blocked + "'"},
    };
    for (const auto &[tool, args] : cases) {
        SCOPED_TRACE(tool);
        const ToolRun run = RunTool(dir, tool, args);
        EXPECT_EQ(run.Status, 1) << run.Err;
        EXPECT_EQ(run.Err.rfind(std::string(tool) + ": ", 0), 0u) << run.Err;
        EXPECT_NE(run.Err.find(blocked), std::string::npos) << run.Err;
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
