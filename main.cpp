// The program's main block: create the window and the main form, then run the message loop until the
// main form closes.
#include "core/command_line.h"
#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/input_script.h"
#include "core/main_form.h"
#include "core/main_loop.h"
#include "core/network_aid.h"
#include "core/play_aid.h"
#include "core/random.h"
#include "core/startup.h"
#include "core/startup_timeline.h"
#include "core/use_targets.h"
#include "media/sound_time.h"
#include "net/network.h"
#include "platform/crash_signal.h"
#include "platform/terminal_text.h"
#include "platform/window.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    IgnoreFileSizeLimitSignal();
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine = ParseCommandLine(args);
    if (CommandLine.Help) {
        std::fputs(CommandLineUsage().c_str(), stdout);
        return 0;
    }
    if (!CommandLine.Error.empty()) {
        const std::string usage = CommandLineUsage();
        // The refusal may repeat a word of the command line as it was typed.
        std::fprintf(stderr, "duskvorth: %s\n%s\nduskvorth --help tells each option.\n",
                     TerminalText(CommandLine.Error).c_str(), usage.substr(0, usage.find("\n\n")).c_str());
        return 2;
    }
    if (CommandLine.FixedStep) {
        UseFixedStepClock(CommandLine.FixedSteps);
        // No real-time hold at a level's end: a fixed step runs as fast as it can.
        EndLevelSleep = [](int32_t) {};
        // The sound's time follows the steps too, so that a fixed-step run stays the same run with sound.
        std::string error;
        if (!UseSteppedSound(CommandLine.SoundCapture, &error)) {
            // Checked before anything starts: a run whose capture is lost would be played for nothing.
            std::fprintf(stderr, "duskvorth: --sound-capture: %s\n", error.c_str());
            return 1;
        }
    }
    ExitAfterTicks = CommandLine.ExitAfter;
    MinTickMs = CommandLine.TickMs;
    if (CommandLine.PlayLevel >= 0) {
        InstallPlayAid(CommandLine.PlayLevel);
        ComputerHeroAid = CommandLine.ComputerHero;
    }
    if (CommandLine.HostLevel >= 0) {
        InstallHostAid(CommandLine.HostLevels, CommandLine.WaitClients, CommandLine.ComputerPlayers,
                       CommandLine.EndLevelAfter);
        ComputerHeroAid = CommandLine.ComputerHero;
    }
    if (!CommandLine.JoinAddress.empty())
        InstallJoinAid(CommandLine.JoinAddress, CommandLine.JoinPort);
    if (CommandLine.ExitInLevel > 0)
        InstallExitInLevelAid(CommandLine.ExitInLevel);
    if (CommandLine.ExitAtLevelEnd)
        InstallLevelEndAid();

    MarkStartupStage("command line");
    if (!CreateGameWindow("Umbrathorn - Duskvorth", 800, 600, false))
        return 1;
    MarkStartupStage("window open");

    InstallWindowHandlers();
    if (!CommandLine.InputScript.empty()) {
        std::string error;
        if (!LoadInputScript(CommandLine.InputScript, error)) {
            std::fprintf(stderr, "duskvorth: input script: %s\n", error.c_str());
            return 2;
        }
        ScriptedInput = true;
    }

    FormCreate();
    MarkStartupStage("main form made (settings, display mode)");
    if (CommandLine.HasSeed)
        RandSeed = CommandLine.Seed;
    InstallCrashSignalHandler();

    Timer1.SetHandler(&Timer1Timer);
    VideoTimer.SetHandler(&VideoTimerTimer);
    RunMessageLoop({&Timer1, &VideoTimer}, [] { return !MainFormClosed; });

    QuitWindowSystem();
    const bool captured = FinishSoundCapture();
    if (HostAidRefused())
        return 2;
    if (CommandLine.PlayLevel >= 0 || ScriptedInput || CommandLine.HostLevel >= 0 ||
        !CommandLine.JoinAddress.empty())
        std::printf("%s\n", PlayStateLine().c_str());
    if (CommandLine.HostLevel >= 0 || !CommandLine.JoinAddress.empty()) {
        // By the role asked for: a host whose port was in use never became one.
        const bool host = CommandLine.HostLevel >= 0;
        std::printf("%s\n", NetTrafficLine(host).c_str());
        std::printf("%s\n", NetAidExitLine(host).c_str());
    }
    if (StartupAborted)
        return 1;
    // No game to play: a port in use, a refused join, a host lost or given up; but a level that ended
    // first (its host gone with it) ends a run of --exit-at-level-end as asked.
    if (NetAidStartFailed() && !LevelEnded())
        return 4;
    int status = 0;
    // The level's end, or the state where the run stopped without one (status 3, so scripts can tell a
    // level that was not won within their cap).
    if (CommandLine.ExitAtLevelEnd) {
        std::printf("%s\n", LevelEnded() ? KeptLevelEndLine().c_str() : LevelEndLine().c_str());
        status = LevelEnded() ? 0 : 3;
    }
    // A script's click on something the screen did not show: the run did not go as scripted.
    if (InputScriptMisses() > 0)
        status = 5;
    // A capture asked for and not written fails the run, whatever it played.
    return captured ? status : 1;
}
