// The command line: "FORCEIP" followed directly by an address (one word), and the test aids that let scripts
// drive the real program (all off by default).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TCommandLine {
    bool Help = false;     // --help or -h: the usage alone
    std::string ForcedIP;  // the address of a first word "FORCEIPaddress"
    int64_t ExitAfter = 0; // --exit-after N: quit normally after N ticks
    bool HasSeed = false;  // --seed N: fixed random seed
    uint32_t Seed = 0;
    bool FixedStep = false; // --fixed-step [N]: every tick counts N 10-ms steps (1 when N is left out)
    int32_t FixedSteps = 1;
    std::string InputScript;     // --input-script FILE
    int32_t PlayLevel = -1;      // --play LEVEL: campaign level 0..19, or PlayTutorial; -1 none
    bool ComputerHero = false;   // --computer-hero: with --play, the hero is a computer player too
    bool ExitAtLevelEnd = false; // --exit-at-level-end: one line on the level's end, then quit
    bool SoundCheck = false;     // --sound-check: every sound of the catalogue plays once, in turn
    uint16_t Port = 0;           // --port N: network games on port N, searches kept on this machine; 0 none
    std::string SoundCapture;    // --sound-capture FILE: with --fixed-step, the run's mix as a WAV file
    int32_t HostLevel = -1;      // --host LEVEL[,LEVEL...]: host a game of campaign level LEVEL; -1 none
    std::vector<int32_t> HostLevels; // the levels of --host: the play list, one game each
    int64_t EndLevelAfter = 0;       // --end-level-after N: the host ends each level N ticks into its play
    int32_t WaitClients = 1;         // --wait-clients N: the host starts with N clients joined and ready
    int32_t ComputerPlayers = 0;     // --computer-players K: computer players the host adds
    std::string JoinAddress;         // --join ADDRESS[:PORT]: join the game at ADDRESS
    uint16_t JoinPort = 0;           // its port; 0 the game's port
    int64_t ExitInLevel = 0;         // --exit-in-level N: quit N ticks after a level was entered
    uint32_t NetTimeoutMs = 0; // --net-timeout MS: a silent peer is lost after MS milliseconds; 0 the default
    int32_t TickMs = 0;        // --tick-ms MS: no tick is shorter than MS milliseconds of real time; 0 none
    std::string Error;         // a message when the command line could not be read
};

// The --play value of the tutorial map.
constexpr int32_t PlayTutorial = 20;
// The most steps --fixed-step may count per tick: the game clock counts a larger batch as a stall.
constexpr int32_t MaxFixedSteps = 100;

TCommandLine ParseCommandLine(const std::vector<std::string> &args);
// A number of a command line (the game's and its tools'): decimal digits only, no sign and no space, at
// most Max.
bool DigitsNumber(const std::string &Text, uint64_t Max, uint64_t &Value);
// What --help prints: the synopsis ("usage: duskvorth ..."), a blank line, each option in short and the
// exit statuses.
std::string CommandLineUsage();
extern TCommandLine CommandLine;
