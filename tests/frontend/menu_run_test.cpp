// The real program driven through its menus by an input script, headless: the credits and back, the quit
// question refused and then accepted, with a screenshot of every screen on the way, the program ending by
// the accepted question within the script's ticks (ten steps a tick let the credits rise quickly); and a
// level left through the in-game menu, on through its results to the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "data/saves.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

TBmpPicture ReadShot(const TempDir &dir, int n) {
    const std::string path = dir.File("Screenshots/Screenshot 00" + std::to_string(n) + ".bmp");
    const std::string text = ReadTextFile(path);
    TBmpPicture picture;
    std::string error;
    EXPECT_TRUE(ReadBmp(std::vector<uint8_t>(text.begin(), text.end()), picture, error))
        << path << ": " << error;
    return picture;
}

// Mean brightness of a rectangle of a shot.
double Brightness(const TBmpPicture &p, int x0, int y0, int x1, int y1) {
    long sum = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            sum += p.R(x, y) + p.G(x, y) + p.B(x, y);
    return n == 0 ? 0.0 : static_cast<double>(sum) / (3.0 * n);
}

} // namespace

TEST(MenuRun, TheCreditsAndTheQuitQuestionLeadToTheProgramsEnd) {
    TempDir dir;
    LinkDemoData(dir);
    // F11 on each screen: the main menu (0), the credits (1), the quit question (2), the main menu after No
    // (3), the question again (4); after Yes at 180 the program has ended before the F11 at 200.
    const int menu = TicksFor(IntoMenuSteps, 10);
    WriteTextFile(dir.File("menus.txt"), Delayed("10 mousemove 700 560\n"
                                                 "20 keydown 122\n21 keyup 122\n"
                                                 "30 clickframe 3\n"
                                                 "60 keydown 122\n61 keyup 122\n"
                                                 "70 keydown 27\n71 keyup 27\n"
                                                 "80 clickframe 4\n"
                                                 "90 keydown 122\n91 keyup 122\n"
                                                 "100 clickframe 37\n"
                                                 "110 mousemove 700 560\n"
                                                 "120 keydown 122\n121 keyup 122\n"
                                                 "130 clickframe 4\n"
                                                 "140 keydown 122\n141 keyup 122\n"
                                                 "180 clickframe 38\n"
                                                 "200 keydown 122\n201 keyup 122\n",
                                                 menu));
    ASSERT_EQ(RunProgram(dir, "--fixed-step 10 --input-script menus.txt --exit-after " +
                                  std::to_string(menu + 400)),
              0)
        << ReadTextFile(dir.File("run.log"));
    EXPECT_EQ(ReadTextFile(dir.File("run.log")).find("no "), std::string::npos)
        << "every clicked item was shown";
    for (int n = 0; n < 5; ++n)
        EXPECT_TRUE(
            std::filesystem::exists(dir.File("Screenshots/Screenshot 00" + std::to_string(n) + ".bmp")))
            << n;
    EXPECT_FALSE(std::filesystem::exists(dir.File("Screenshots/Screenshot 005.bmp")))
        << "the program ran on after Yes";

    const TBmpPicture main = ReadShot(dir, 0), credits = ReadShot(dir, 1), question = ReadShot(dir, 2),
                      again = ReadShot(dir, 3);
    ASSERT_EQ(main.Width, 800);
    ASSERT_EQ(main.Height, 600);
    // Over the living scene behind the menus: the main menu's title stands at the top left, where the credits
    // have none; the main menu after No looks as before, but for the scene's motion. (The question's answers
    // were clicked as shown, as the log says.)
    EXPECT_GT(Brightness(main, 72, 42, 560, 110), Brightness(credits, 72, 42, 560, 110) + 10.0);
    EXPECT_GT(Brightness(question, 250, 200, 550, 600), 20.0);
    EXPECT_NEAR(Brightness(again, 250, 300, 550, 520), Brightness(main, 250, 300, 550, 520), 10.0);
}

// The script the README shows for the menus, taken from README.md as printed and run as it says, on a
// fresh copy (no "game.ini": the logos cannot be skipped) with the intro: every item it clicks is shown,
// a screenshot for each F11, and the program ends with status 0 at the tick the README gives, two after
// the script's last line (the click's release, then the quit).
TEST(MenuRun, TheReadmeMenuScriptRunsAsPrinted) {
    const std::string readme = ReadTextFile(std::string(DUSKVORTH_SOURCE_DIR) + "/README.md");
    const size_t intro = readme.find("A script that opens the credits");
    ASSERT_NE(intro, std::string::npos) << "the README's menu script";
    const size_t open = readme.find("```\n", intro), close = readme.find("```\n", open + 4);
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos);
    const std::string script = readme.substr(open + 4, close - open - 4);
    const std::string program = "`build/duskvorth ";
    const size_t command = readme.find(program, close);
    ASSERT_NE(command, std::string::npos) << "the README's command for the script";
    const size_t argsAt = command + program.size();
    const std::string args = readme.substr(argsAt, readme.find('`', argsAt) - argsAt);
    ASSERT_NE(args.find("--input-script menus.txt"), std::string::npos) << args;
    // The script's last tick and its screenshots.
    int lastTick = 0, shots = 0;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        int tick = 0;
        std::string event, code;
        if (!(words >> tick >> event))
            continue;
        lastTick = std::max(lastTick, tick);
        shots += event == "keydown" && (words >> code) && code == "122" ? 1 : 0;
    }
    ASSERT_GT(lastTick, 0) << script;
    const std::string endTick = std::to_string(lastTick + 2);
    // The README's text with its lines joined.
    std::string flat, word;
    for (std::istringstream words(readme.substr(close)); words >> word;)
        flat += word + " ";
    EXPECT_NE(flat.find("ends with status 0 at tick " + endTick + " "), std::string::npos)
        << "the README gives the tick the program ends at";

    TempDir dir;
    LinkDemoData(dir);
    LinkDemoVideos(dir);
    WriteTextFile(dir.File("menus.txt"), script);
    // A bound in ticks, far past the script's end, in case the script no longer ends the program.
    const int status = RunProgram(dir, args + " --exit-after " + std::to_string(lastTick + 200));
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("input script:"), std::string::npos) << log;
    EXPECT_NE(log.find(" ticks " + endTick + " "), std::string::npos) << log;
    for (int n = 0; n <= shots; ++n)
        EXPECT_EQ(std::filesystem::exists(dir.File("Screenshots/Screenshot 00" + std::to_string(n) + ".bmp")),
                  n < shots)
            << n;
}

TEST(MenuRun, ALevelLeftThroughTheInGameMenuEndsInTheMainMenu) {
    TempDir dir;
    LinkDemoData(dir);
    // F11: the level under its menu (0), the level with the menu closed again (1), the level's results
    // (2), the main menu at the end (3).
    WriteTextFile(dir.File("level.txt"), "120 mousemove 700 560\n"
                                         "130 keydown 27\n131 keyup 27\n"
                                         "140 keydown 122\n141 keyup 122\n"
                                         "150 keydown 27\n151 keyup 27\n"
                                         "160 keydown 122\n161 keyup 122\n"
                                         "170 keydown 27\n171 keyup 27\n"
                                         "180 clickframe 35\n"
                                         "190 clickframe 38\n" +
                                             Delayed("200 mousemove 20 560\n"
                                                     "210 keydown 122\n211 keyup 122\n"
                                                     "220 clickframe 18\n"
                                                     "230 keydown 27\n231 keyup 27\n"
                                                     "240 keydown 122\n241 keyup 122\n",
                                                     EndEffectSteps));
    ASSERT_EQ(RunProgram(dir, "--play 0 --seed 1 --fixed-step --input-script level.txt --exit-after " +
                                  std::to_string(260 + EndEffectSteps)),
              0)
        << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_EQ(log.find("input script:"), std::string::npos) << log;
    EXPECT_NE(log.find(" inmenu 1 "), std::string::npos) << log;
    for (int n = 0; n < 4; ++n)
        ASSERT_TRUE(
            std::filesystem::exists(dir.File("Screenshots/Screenshot 00" + std::to_string(n) + ".bmp")))
            << n;
    const TBmpPicture underMenu = ReadShot(dir, 0), level = ReadShot(dir, 1), results = ReadShot(dir, 2),
                      main = ReadShot(dir, 3);
    // The in-game menu lays its veil over the whole level, which shows as it was when the menu is closed.
    EXPECT_LT(Brightness(underMenu, 20, 200, 120, 400), Brightness(level, 20, 200, 120, 400) - 10.0);
    // The results' title at the top, the main menu's title at the top left.
    EXPECT_GT(Brightness(results, 260, 4, 540, 36), 20.0);
    EXPECT_GT(Brightness(main, 72, 42, 560, 110), 20.0);
    EXPECT_LT(Brightness(results, 72, 42, 200, 60), Brightness(main, 72, 42, 200, 60));
}

TEST(MenuRun, AHeroCreatedFromNoSavesPlaysTheFirstLevel) {
    TempDir dir;
    LinkDemoData(dir);
    // Single Player, New Hero, the name typed over the one "game.ini" gave, the tutorial left out, Create:
    // the first level starts. Left through the in-game menu, on through the results to the level screen,
    // whose Play starts the level again.
    std::string script = "10 mousemove 700 560\n20 clickframe 0\n40 clickframe 22\n";
    int tick = 50;
    auto key = [&](int code, bool shift) {
        const std::string s = shift ? " 1" : "";
        script += std::to_string(tick) + " keydown " + std::to_string(code) + s + "\n" +
                  std::to_string(tick + 1) + " keyup " + std::to_string(code) + s + "\n";
        tick += 2;
    };
    for (int i = 0; i < 7; ++i)
        key(8, false);
    for (const char c : std::string("Tester"))
        key(std::toupper(static_cast<unsigned char>(c)), c == 'T');
    script += "80 clicktext ~Play tutorial\n100 clickframe 43\n"
              "140 keydown 27\n141 keyup 27\n150 clickframe 35\n160 clickframe 38\n"
              "210 clickframe 18\n250 clickframe 43\n";
    const int menu = TicksFor(IntoMenuSteps, 10);
    WriteTextFile(dir.File("hero.txt"), Delayed(script, menu));
    ASSERT_EQ(RunProgram(dir, "--seed 1 --fixed-step 10 --input-script hero.txt --exit-after " +
                                  std::to_string(menu + 300)),
              0)
        << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_EQ(log.find("input script:"), std::string::npos) << log;
    EXPECT_NE(log.find("play: level 0 "), std::string::npos) << log;
    EXPECT_NE(log.find(" inmenu 0 "), std::string::npos) << log;
    tSP_SaveGame hero;
    ASSERT_TRUE(ReadSaveFile(dir.File("data/Saves/00.save"), hero));
    EXPECT_EQ(hero.Name, "Tester");
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/Saves/01.save")));
}

TEST(MenuRun, TheColourDepthSwitchMakesTheContextAnewAndIsKept) {
    TempDir dir;
    LinkDemoData(dir);
    // Options, the switch to 32 bits, a screenshot, the switch back to 16 bits, a screenshot, and again
    // to 32 bits for the next run.
    const int menu = TicksFor(IntoMenuSteps, 10);
    WriteTextFile(dir.File("depth.txt"), Delayed("10 mousemove 700 560\n20 clickframe 2\n"
                                                 "40 clicktext Switch To 32-bit Color Mode\n"
                                                 "60 keydown 122\n61 keyup 122\n"
                                                 "70 clicktext Switch To 16-bit Color Mode\n"
                                                 "90 keydown 122\n91 keyup 122\n"
                                                 "100 clicktext Switch To 32-bit Color Mode\n",
                                                 menu));
    ASSERT_EQ(RunProgram(dir, "--seed 1 --fixed-step 10 --input-script depth.txt --exit-after " +
                                  std::to_string(menu + 120)),
              0)
        << ReadTextFile(dir.File("run.log"));
    EXPECT_EQ(ReadTextFile(dir.File("run.log")).find("input script:"), std::string::npos);
    // The screenshots take the depth of the drawing context: 32 bits, then 16, each with the menus drawn.
    const std::string shot32 = ReadTextFile(dir.File("Screenshots/Screenshot 000.bmp")),
                      shot16 = ReadTextFile(dir.File("Screenshots/Screenshot 001.bmp"));
    ASSERT_GT(shot32.size(), 30u);
    ASSERT_GT(shot16.size(), 30u);
    EXPECT_EQ(static_cast<uint8_t>(shot32[28]), 32);
    EXPECT_EQ(static_cast<uint8_t>(shot16[28]), 16);
    EXPECT_GT(Brightness(ReadShot(dir, 0), 420, 80, 780, 180), 5.0) << "the options drawn after the switch";
    EXPECT_NE(ReadTextFile(dir.File("game.ini")).find("Color Depth=1"), std::string::npos);
    // The next run reads the settings again at the logos' end, after the display's start may have changed it.
    ASSERT_EQ(RunProgram(dir, "--fixed-step 10 --exit-after " + std::to_string(menu)), 0);
    EXPECT_NE(ReadTextFile(dir.File("game.ini")).find("Color Depth=1"), std::string::npos)
        << "kept by the next run";
}

TEST(MenuRun, APlainStartShowsTheLogosAndThenTheMainMenuOverItsScene) {
    TempDir dir;
    LinkDemoData(dir);
    // F11 at tick 30 (ten steps a tick: the first logo uncovered) and once the main menu has come in.
    const int menu = TicksFor(IntoMenuSteps, 10);
    WriteTextFile(dir.File("start.txt"),
                  "30 keydown 122\n31 keyup 122\n" + Delayed("10 keydown 122\n11 keyup 122\n", menu));
    ASSERT_EQ(RunProgram(dir, "--seed 1 --fixed-step 10 --input-script start.txt --exit-after " +
                                  std::to_string(menu + 20)),
              0)
        << ReadTextFile(dir.File("run.log"));
    const TBmpPicture logo = ReadShot(dir, 0), main = ReadShot(dir, 1);
    // The logo in the middle of black; the main menu's title over the scene, which fills the screen.
    EXPECT_LT(Brightness(logo, 0, 0, 150, 150), 2.0);
    EXPECT_GT(Brightness(logo, 200, 250, 600, 330), 20.0);
    EXPECT_GT(Brightness(main, 0, 0, 150, 150), 30.0);
    EXPECT_GT(Brightness(main, 650, 450, 800, 600), 30.0);
    EXPECT_GT(Brightness(main, 72, 42, 560, 110), Brightness(main, 72, 150, 560, 218));
}

TEST(MenuRun, EscapeSkipsTheLogosOnceTheSettingsAllowIt) {
    // Esc at tick 5; F11 once the transition into the menu would have ended after a skip.
    for (const bool allowed : {false, true}) {
        TempDir dir;
        LinkDemoData(dir);
        if (allowed)
            WriteTextFile(dir.File("game.ini"), "[Game initialization]\nESC_Logos=1\n");
        WriteTextFile(dir.File("esc.txt"), "5 keydown 27\n6 keyup 27\n140 keydown 122\n141 keyup 122\n");
        ASSERT_EQ(RunProgram(dir, "--seed 1 --fixed-step --input-script esc.txt --exit-after 150"), 0)
            << ReadTextFile(dir.File("run.log"));
        const TBmpPicture shot = ReadShot(dir, 0);
        if (allowed)
            EXPECT_GT(Brightness(shot, 0, 0, 150, 150), 30.0) << "the main menu over its scene";
        else
            EXPECT_LT(Brightness(shot, 0, 0, 150, 150), 2.0) << "still the logos";
    }
}
