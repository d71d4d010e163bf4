#include "tests/support/program_run.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>

int RunProgram(const TempDir &dir, const std::string &args, const std::string &env) {
    std::filesystem::copy_file(std::string(DUSKVORTH_BINARY_DIR) + "/duskvorth", dir.File("duskvorth"),
                               std::filesystem::copy_options::overwrite_existing);
    // The GL driver keeps allocations of its own until exit; leaks are checked by the unit tests.
    // Files that fall back to the user's folder stay in the test's folder.
    std::string cmd = "cd '" + dir.Path() + "' && XDG_DATA_HOME='" + dir.File("xdg") +
                      "' ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen DUSKVORTH_NO_DIALOGS=1 "
                      "DUSKVORTH_ASSUME_ACCELERATED=1 ALSOFT_DRIVERS=null " + env + " ./duskvorth " +
                      args + " > run.log 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void LinkDemoData(const TempDir &dir) {
    std::filesystem::create_directory(dir.File("data"));
    for (const char *pak : {"01", "02", "03", "21", "25"})
        std::filesystem::create_symlink(std::string(DUSKVORTH_BINARY_DIR) + "/data/" + pak,
                                        dir.File("data/") + pak);
}

int TicksFor(int steps, int stepsPerTick) {
    return (steps + stepsPerTick - 1) / stepsPerTick + 2;
}

std::string Delayed(const std::string &script, int ticks) {
    std::istringstream in(script);
    std::string out, line;
    while (std::getline(in, line)) {
        const size_t digits = line.find_first_not_of("0123456789");
        if (digits == 0 || line.empty())
            out += line + "\n";
        else
            out += std::to_string(std::stoi(line.substr(0, digits)) + ticks) + line.substr(digits) + "\n";
    }
    return out;
}
