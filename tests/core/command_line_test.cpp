// The command line's test aids and their refusals.
#include "core/command_line.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Stream extraction splits at whitespace, so an empty line gives no words and no word can be empty
// or hold a space. Cases that need such words hand ParseCommandLine a list directly.
std::vector<std::string> Words(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

TEST(CommandLine, ReadsTheTestAids) {
    struct Case {
        const char *line;
        bool fixed;
        int32_t steps, level;
        bool computerHero, exitAtEnd;
    };
    // The empty line pins the defaults: one step, and -1 for no level asked. The count after
    // --fixed-step is optional: in "--fixed-step --play 4" the next word is an option, so the
    // count stays 1 and the 4 goes to the level.
    const Case cases[] = {
        {"", false, 1, -1, false, false},
        {"--fixed-step", true, 1, -1, false, false},
        {"--fixed-step 50", true, 50, -1, false, false},
        {"--fixed-step 100 --seed 3", true, 100, -1, false, false},
        {"--fixed-step --play 4", true, 1, 4, false, false},
        {"--play 19 --computer-hero --seed 9 --fixed-step 20 --exit-at-level-end", true, 20, 19, true, true},
        {"--play tutorial --exit-at-level-end", false, 1, PlayTutorial, false, true},
    };
    for (const Case &c : cases) {
        const TCommandLine cl = ParseCommandLine(Words(c.line));
        EXPECT_EQ(cl.Error, "") << c.line;
        EXPECT_EQ(cl.FixedStep, c.fixed) << c.line;
        EXPECT_EQ(cl.FixedSteps, c.steps) << c.line;
        EXPECT_EQ(cl.PlayLevel, c.level) << c.line;
        EXPECT_EQ(cl.ComputerHero, c.computerHero) << c.line;
        EXPECT_EQ(cl.ExitAtLevelEnd, c.exitAtEnd) << c.line;
    }
}

TEST(CommandLine, RefusesStepCountsOutsideTheClocksLimit) {
    // The neighbours 100 and 19 are accepted above. 4294967297 is 2^32 + 1, which cut to 32 bits
    // would pass as a count of 1. The last word shows that an option must match whole, not by its
    // beginning.
    for (const char *line : {"--fixed-step 0", "--fixed-step 101", "--fixed-step 4294967297",
                             "--fixed-step 5x", "--play 20", "--seed -1", "--computer-heroes"})
        EXPECT_NE(ParseCommandLine(Words(line)).Error, "") << line;
}

TEST(CommandLine, ReadsTheNetworkGameAids) {
    struct Case {
        const char *line;
        int32_t host, wait, computers;
        const char *address;
        uint16_t port;
        int64_t inLevel;
    };
    // Level 0 can be hosted, so a line without --host is told by -1. A join address without a port
    // leaves the port 0. For a list of levels HostLevel is its first entry.
    const Case cases[] = {
        {"--host 3", 3, 1, 0, "", 0, 0},
        {"--host 0 --wait-clients 0 --computer-players 6 --exit-in-level 9", 0, 0, 6, "", 0, 9},
        {"--join 127.0.0.1", -1, 1, 0, "127.0.0.1", 0, 0},
        {"--join 127.0.0.1:40100 --exit-in-level 300", -1, 1, 0, "127.0.0.1", 40100, 300},
        {"--host 2,4,2 --end-level-after 50", 2, 1, 0, "", 0, 0},
    };
    for (const Case &c : cases) {
        const TCommandLine cl = ParseCommandLine(Words(c.line));
        EXPECT_EQ(cl.Error, "") << c.line;
        EXPECT_EQ(cl.HostLevel, c.host) << c.line;
        EXPECT_EQ(cl.WaitClients, c.wait) << c.line;
        EXPECT_EQ(cl.ComputerPlayers, c.computers) << c.line;
        EXPECT_EQ(cl.JoinAddress, c.address) << c.line;
        EXPECT_EQ(cl.JoinPort, c.port) << c.line;
        EXPECT_EQ(cl.ExitInLevel, c.inLevel) << c.line;
    }
    // The whole list is checked apart from the table: it keeps its order and its repeats, so level
    // 2 stands in it twice.
    const TCommandLine series = ParseCommandLine(Words("--host 2,4,2 --end-level-after 50"));
    EXPECT_EQ(series.HostLevels, (std::vector<int32_t>{2, 4, 2}));
    EXPECT_EQ(series.EndLevelAfter, 50);
    const TCommandLine paced = ParseCommandLine(Words("--host 0 --fixed-step 5 --tick-ms 20"));
    EXPECT_EQ(paced.Error, "");
    EXPECT_EQ(paced.TickMs, 20);
    // TickMs is 0 when the option is absent; as "--tick-ms 0" is refused below, 0 can't also be a
    // value somebody asked for.
    EXPECT_EQ(ParseCommandLine(Words("--host 0")).TickMs, 0);
    // A list with an empty entry or with one level past 19 is refused whole. Port 70000 would wrap
    // to 4464 in 16 bits. Hosting, joining and playing a level exclude one another, in either
    // order.
    for (const char *line :
         {"--host", "--host 20", "--host 2,", "--host ,2", "--host 2,20", "--wait-clients 7",
          "--computer-players 7", "--join", "--join :2350", "--join 127.0.0.1:0", "--join 127.0.0.1:70000",
          "--exit-in-level x", "--tick-ms", "--tick-ms 0", "--tick-ms 1001", "--host 1 --join 127.0.0.1",
          "--play 2 --host 1", "--join 127.0.0.1 --play 2"})
        EXPECT_NE(ParseCommandLine(Words(line)).Error, "") << line;
}

// FORCEIP takes a dotted IPv4 address in the same word; anything else is said and refused, not announced.
TEST(CommandLine, FORCEIPTakesAnAddressAndRefusesAnythingElse) {
    EXPECT_EQ(ParseCommandLine({"FORCEIP192.0.2.7"}).ForcedIP, "192.0.2.7");
    // The word is matched in small letters too, and the options after it are still read.
    EXPECT_EQ(ParseCommandLine({"forceip192.0.2.7", "--seed", "1"}).Error, "");
    // The bare word is no error: it simply forces no address.
    const TCommandLine bare = ParseCommandLine({"FORCEIP"});
    EXPECT_EQ(bare.Error, "");
    EXPECT_EQ(bare.ForcedIP, "");
    // The entry with a space is one single word here, not two. Parts with a leading zero or 0x are
    // refused because some address readers take them as octal or hex, so 010 could mean 8.
    for (const char *word :
         {"FORCEIPxyz", "FORCEIP999.1.1.1", "FORCEIP192.0.2.7:2350", "FORCEIP255.255.255.255",
          "FORCEIP 192.0.2.7", "FORCEIP010.0.0.1", "FORCEIP1.2.3", "FORCEIP0x7f.0.0.1", "FORCEIP2350",
          // No computer is reached at "this network", a multicast group or a reserved address.
          "FORCEIP0.0.0.0", "FORCEIP0.1.2.3", "FORCEIP224.0.0.1", "FORCEIP239.255.255.250",
          "FORCEIP240.0.0.1"}) {
        const TCommandLine cl = ParseCommandLine({word});
        // The message must name FORCEIP, so a refusal for some other reason doesn't pass.
        EXPECT_NE(cl.Error.find("FORCEIP"), std::string::npos) << word << ": " << cl.Error;
        EXPECT_EQ(cl.ForcedIP, "") << word;
    }
    // The first address after the 0 block and the last before multicast begins at 224 are both
    // taken, as is loopback.
    for (const char *edge : {"1.0.0.0", "223.255.255.255", "127.0.0.1"})
        EXPECT_EQ(ParseCommandLine({std::string("FORCEIP") + edge}).ForcedIP, edge);
}

// A number of the command line is digits only: no sign, no space before or after, as the list service's.
TEST(CommandLine, ANumberIsDigitsOnly) {
    // Each option meets each malformed word. Number readers such as strtol skip leading blanks and
    // take a plus sign, so " 5" and "+5" would slip through a plain call to one.
    for (const char *option :
         {"--port", "--seed", "--exit-after", "--wait-clients", "--computer-players", "--net-timeout",
          "--tick-ms", "--end-level-after", "--exit-in-level", "--host", "--play"})
        for (const char *word : {" 5", "+5", "5 ", "\t5", "5\n", "-5", "0x5", ""}) {
            SCOPED_TRACE(std::string(option) + " \"" + word + "\"");
            EXPECT_NE(ParseCommandLine({option, word}).Error, "");
        }
    for (const char *port : {" 27199", "+27199", "27199 "}) {
        EXPECT_NE(ParseCommandLine({"--join", std::string("127.0.0.1:") + port}).Error, "") << port;
        // With no count given, --fixed-step leaves --seed to be read as an option, and the
        // malformed word is then the seed's value.
        EXPECT_NE(ParseCommandLine({"--fixed-step", "--seed", port}).Error, "") << port;
    }
    // The same digits without sign or space are taken, so the refusals above come from the added
    // character.
    EXPECT_EQ(ParseCommandLine({"--port", "27199"}).Port, 27199);
}

TEST(CommandLine, HelpAsksForTheUsageAlone) {
    for (const char *line : {"--help", "-h", "--seed 3 --help"}) {
        const TCommandLine cl = ParseCommandLine(Words(line));
        EXPECT_TRUE(cl.Help) << line;
        EXPECT_EQ(cl.Error, "") << line;
    }
    EXPECT_FALSE(ParseCommandLine(Words("--seed 3")).Help);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(CommandLineUsage().rfind("usage: duskvorth ", 0), 0u);
}

// --help in the place of an option's value is that value, or refused as one: never the usage.
TEST(CommandLine, HelpInAValuesPlaceIsNoAskForTheUsage) {
    const TCommandLine script = ParseCommandLine(Words("--input-script --help"));
    EXPECT_FALSE(script.Help);
    EXPECT_EQ(script.InputScript, "--help");
    // --fixed-step doesn't take --sound-capture as its count, so the -h falls to --sound-capture
    // as its value.
    const TCommandLine capture = ParseCommandLine(Words("--fixed-step --sound-capture -h"));
    EXPECT_FALSE(capture.Help);
    EXPECT_EQ(capture.SoundCapture, "-h");
    // These options check their value, so the help word is refused there, where the two free-text
    // options above keep it.
    for (const char *line : {"--join --help", "--join -h", "--join -h:2350", "--host --help", "--seed --help",
                             "--exit-after -h", "--wait-clients --help", "--play --help", "--port -h"}) {
        const TCommandLine cl = ParseCommandLine(Words(line));
        EXPECT_FALSE(cl.Help) << line;
        EXPECT_NE(cl.Error, "") << line;
    }
}

// A hosted game starts with two players or more: a host that waits for no client and adds no computer
// player would wait for ever, so it is refused with the reason.
TEST(CommandLine, AHostThatCouldNeverStartIsRefused) {
    for (const char *line : {"--host 0 --wait-clients 0", "--host 0 --wait-clients 0 --computer-hero",
                             "--host 0,3 --computer-players 0 --wait-clients 0"}) {
        const TCommandLine cl = ParseCommandLine(Words(line));
        EXPECT_NE(cl.Error.find("another player"), std::string::npos) << line << ": " << cl.Error;
    }
    // The second line passes because WaitClients is 1 unless set. --computer-hero doesn't count as
    // another player, as the refused lines above show.
    for (const char *line : {"--host 0 --wait-clients 0 --computer-players 1 --computer-hero",
                             "--host 0 --computer-hero", "--host 0 --wait-clients 1"})
        EXPECT_EQ(ParseCommandLine(Words(line)).Error, "") << line;
}

// The README's synopsis is the program's own, and every option in it is one the program reads and one
// the README's list explains.
TEST(CommandLine, TheReadmeShowsTheUsageAndExplainsEveryOption) {
    const std::string readme = ReadTextFile(std::string(DUSKVORTH_SOURCE_DIR) + "/README.md");
    const size_t section = readme.find("\n## Command line\n");
    ASSERT_NE(section, std::string::npos);
    // The 4 steps over the opening fence and its line break; the synopsis ends at the next fence.
    const size_t from = readme.find("```\n", section) + 4, to = readme.find("```", from);
    const std::string usage = CommandLineUsage();
    const std::string synopsis = usage.substr(0, usage.find("\n\n"));
    ASSERT_EQ(synopsis.rfind("usage: ", 0), 0u);
    // Dropping the 7 characters of "usage: " and putting "build/" in front turns the program's
    // synopsis into the command as the README writes it.
    EXPECT_EQ(OneSpaced(readme.substr(from, to - from)), OneSpaced("build/" + synopsis.substr(7)));
    const std::regex option("--[a-z][a-z-]*");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(synopsis.begin(), synopsis.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    // Without this floor, a pattern that matched nothing would leave the loop below empty and the
    // test passing.
    EXPECT_GE(options.size(), 18u);
    for (const std::string &o : options) {
        // An option given alone may still be refused for its missing value, so only the "unknown
        // argument" message counts as a failure.
        EXPECT_EQ(ParseCommandLine({o}).Error.find("unknown argument"), std::string::npos) << o;
        // Both searches start past the synopsis, since every option is in there anyway and would
        // be found without an explanation.
        EXPECT_NE(readme.find("`" + o, to), std::string::npos) << o << " is not explained";
        EXPECT_NE(usage.find(o, synopsis.size()), std::string::npos) << o << " is not in the --help text";
    }
}

} // namespace
