// The command line: "FORCEIP" followed directly by an address (one word), and the test aids that let scripts drive the
// real program (all off by default).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TCommandLine {
    std::string ForcedIP;     // the rest of a first word "FORCEIP..."
    int64_t ExitAfter = 0;    // --exit-after N: quit normally after N ticks
    bool HasSeed = false;     // --seed N: fixed random seed
    uint32_t Seed = 0;
    bool FixedStep = false;   // --fixed-step: every tick counts one 10-ms step
    std::string InputScript;  // --input-script FILE
    int32_t PlayLevel = -1;   // --play LEVEL: campaign level 0..19, or PlayTutorial; -1 none
    std::string Error;        // a message when the command line could not be read
};

// The --play value of the tutorial map.
constexpr int32_t PlayTutorial = 20;

TCommandLine ParseCommandLine(const std::vector<std::string> &args);
extern TCommandLine CommandLine;
