// Whole levels played by computer players alone through the real program, headless. They run many
// thousands of steps each, so they stay out of the sanitizer's groups. Their sound is on: on the
// fixed-step clock it plays on the game's stepped device, whose time follows the steps, so the same seed
// plays the same game with its sound.
#include "data/saves.h"
#include "platform/files.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/demo_videos.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct TRun {
    int Status = -1;
    std::string Line; // the last "level-end:" line
    std::string Log;
    std::string Capture; // the mix, with --sound-capture
};

TRun PlayItself(const std::string &args, bool capture = false, const std::string &env = "") {
    TempDir dir;
    LinkDemoData(dir);
    TRun run;
    run.Status = RunProgram(dir,
                            args + " --computer-hero --exit-at-level-end" +
                                (capture ? " --sound-capture " + dir.File("mix.wav") : ""),
                            env);
    run.Log = ReadTextFile(dir.File("run.log"));
    const size_t at = run.Log.rfind("level-end:");
    if (at != std::string::npos)
        run.Line = run.Log.substr(at, run.Log.find('\n', at) - at);
    if (capture)
        run.Capture = ReadTextFile(dir.File("mix.wav"));
    return run;
}

// The share of a 16-bit capture's samples that are not 0.
double HeardShare(const std::string &wav) {
    size_t heard = 0, samples = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2, ++samples)
        heard += wav[i] != 0 || wav[i + 1] != 0 ? 1 : 0;
    return samples == 0 ? 0 : static_cast<double>(heard) / static_cast<double>(samples);
}

// The same seed plays the same game, with the same sound; another seed another one. 20,000 steps each,
// whether or not the level ends within them. No sound card is needed for it: the runs hear the same with
// none at all.
TEST(Levels, TheSameSeedPlaysTheSameGame) {
    const std::string steps = " --fixed-step 50 --exit-after 420";
    const TRun a = PlayItself("--play 0 --seed 11" + steps, true, "ALSOFT_DRIVERS=none");
    const TRun b = PlayItself("--play 0 --seed 11" + steps, true);
    const TRun c = PlayItself("--play 0 --seed 12" + steps);
    ASSERT_FALSE(a.Line.empty()) << a.Log;
    EXPECT_TRUE(a.Status == 0 || a.Status == 3) << a.Log;
    EXPECT_EQ(a.Line, b.Line);
    EXPECT_EQ(a.Status, b.Status);
    EXPECT_GT(HeardShare(a.Capture), 0.5) << "the level's music and sounds";
    EXPECT_TRUE(a.Capture == b.Capture) << "the same mix, byte for byte";
    ASSERT_FALSE(c.Line.empty()) << c.Log;
    EXPECT_NE(a.Line, c.Line);
}

// --play plays a hero of its own, which it never saves: with "game.ini" naming a saved hero (as it does once
// the hero was chosen) that hero's save stays as it was when the level is won, and with a name no save
// holds no save is left behind.
TEST(Levels, PlayNeverChangesOrLeavesASave) {
    tSP_SaveGame saved;
    saved.Name = "Aldric";
    saved.Hero = 3;
    saved.Palette = 1;
    saved.LevelReached = saved.Level = 5;
    saved.StrengthPoints = saved.SpeedPoints = MaxHeroPoints;
    saved.WorldVideos = 2;
    saved.Difficulty = 1;
    const std::vector<uint8_t> file = BuildSaveFile(saved);
    for (const char *name : {"Aldric", "Newcomer"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        LinkDemoData(dir);
        MakeDirs(dir.File("data/Saves"));
        ASSERT_TRUE(WriteFileAtomic(dir.File("data/Saves/00.save"), file.data(), file.size()));
        WriteTextFile(dir.File("game.ini"), std::string("[Game initialization]\r\nESC_Logos=1\r\nP1Name=") +
                                                name + "\r\nP1Type=3\r\nP1Pal=1\r\n");
        EXPECT_EQ(RunProgram(dir, "--play 0 --seed 1 --fixed-step 100 --exit-after 2200 --computer-hero "
                                  "--exit-at-level-end"),
                  0)
            << ReadTextFile(dir.File("run.log"));
        EXPECT_NE(ReadTextFile(dir.File("run.log")).find("level-end: winner"), std::string::npos)
            << "the level was won, and the hero's progress reckoned";
        EXPECT_EQ(ListFiles(dir.File("data/Saves")), std::vector<std::string>{"00.save"});
        std::vector<uint8_t> after;
        ASSERT_TRUE(ReadWholeFile(dir.File("data/Saves/00.save"), after));
        EXPECT_EQ(after, file) << "the saved hero is as it was";
    }
}

// Two small levels, each won by computer players alone within 200,000 steps (100 steps a tick).
TEST(Levels, ComputerPlayersWinSmallLevels) {
    for (const char *level : {"0", "10"}) {
        const TRun run =
            PlayItself(std::string("--play ") + level + " --seed 1 --fixed-step 100 --exit-after 2200");
        EXPECT_EQ(run.Status, 0) << "level " << level << "\n" << run.Log;
        EXPECT_NE(run.Line.find("winner \""), std::string::npos) << "level " << level << ": " << run.Line;
    }
}

// The hero's class, whether he won, and the tick of the end, from the state line of a run that stopped
// at the level's end.
struct THeroEnd {
    int Class = 0, Won = 0, Tick = 0;
};
THeroEnd HeroEndOf(const std::string &log) {
    THeroEnd end;
    const size_t at = log.find("play: level");
    const size_t p0 = log.find(" p0 ", at);
    if (at == std::string::npos || p0 == std::string::npos ||
        std::sscanf(log.c_str() + at, "play: level %*d ticks %d", &end.Tick) != 1 ||
        std::sscanf(log.c_str() + p0, " p0 %d,%*d,%*d,%*d,won %d", &end.Class, &end.Won) != 2)
        return THeroEnd{};
    return end;
}

// The hero who wins the last campaign level sees his ending: a few seeds are tried until the hero
// (a computer player here) wins level 19; a second run of that game takes screenshots after its end.
TEST(Levels, TheHerosEndingPlaysAfterTheLastLevelIsWon) {
    TempDir dir;
    LinkDemoData(dir);
    LinkDemoVideos(dir);
    const std::string common = " --computer-hero --fixed-step 100 --play 19 --seed ";
    THeroEnd end;
    int seed = 0;
    for (int s : {22, 38, 9}) {
        ASSERT_EQ(RunProgram(dir, common + std::to_string(s) + " --exit-at-level-end --exit-after 2200"), 0)
            << ReadTextFile(dir.File("run.log"));
        end = HeroEndOf(ReadTextFile(dir.File("run.log")));
        if (end.Won) {
            seed = s;
            break;
        }
    }
    ASSERT_NE(seed, 0) << "the hero won level 19 with none of the seeds tried";
    // A second a tick: the level's end and its transition into black, 2.5 s before the ending starts,
    // then its 10 to 16 s, a second's wait and the main menu.
    std::string script;
    for (int t : {end.Tick + 8, end.Tick + 10, end.Tick + 12, end.Tick + 24})
        script += std::to_string(t) + " keydown 122\n" + std::to_string(t + 1) + " keyup 122\n";
    WriteTextFile(dir.File("input.txt"), script);
    ASSERT_EQ(RunProgram(dir, common + std::to_string(seed) + " --input-script input.txt --exit-after " +
                                  std::to_string(end.Tick + 26)),
              0)
        << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_NE(log.find(" inmenu 1 "), std::string::npos) << "the main menu follows the ending\n" << log;
    int last = -1;
    for (int n = 0; n < 4; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "Screenshots/Screenshot %03d.bmp", n);
        const std::string text = ReadTextFile(dir.File(name));
        TBmpPicture shot;
        std::string error;
        ASSERT_TRUE(ReadBmp(std::vector<uint8_t>(text.begin(), text.end()), shot, error)) << name << error;
        TVideoCode code;
        const bool video = ReadVideoCode(shot.Rgb.data(), shot.Width, 0, 90, 800, 420, code);
        if (n < 3) {
            EXPECT_TRUE(video) << name;
            EXPECT_EQ(code.Video, end.Class + 5) << name;
            EXPECT_GT(code.Picture, last) << name;
            last = code.Picture;
        } else {
            EXPECT_FALSE(video) << name << " shows the menu after the ending";
        }
    }
}

} // namespace
