/*
 * Runs the built program or a tool from a test's folder, either waiting for it at once or starting
 * it in the background for WaitProgram to collect. Both ways of running the program share one
 * command line, and output goes to a log in that folder. The rest prepares a run: links to demo
 * data, tick counts and shifted input scripts.
 */
#include "tests/support/program_run.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/clock.h"

namespace {
std::string ProgramCommand(const TempDir &dir, const std::string &args, const std::string &env) {
    std::filesystem::copy_file(std::filesystem::path(DUSKVORTH_BINARY_DIR) / "duskvorth",
                               dir.File("duskvorth"), std::filesystem::copy_options::overwrite_existing);
    // The GL driver keeps allocations of its own until exit; leaks are checked by the unit tests.
    // Files that fall back to the user's folder stay in the test's folder.
    return "cd '" + dir.Path() + "' && XDG_DATA_HOME='" + dir.File("xdg") +
           "' ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen DUSKVORTH_NO_DIALOGS=1 "
           "DUSKVORTH_ASSUME_ACCELERATED=1 ALSOFT_DRIVERS=null " +
           env + " exec ./duskvorth " + args + " > run.log 2>&1";
}
} // namespace

int RunProgram(const TempDir &dir, const std::string &args, const std::string &env) {
    int status = std::system(ProgramCommand(dir, args, env).c_str());
    // A program ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {
pid_t StartShell(const std::string &cmd) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The child leads a group of its own, so WaitProgram can kill it together with processes
        // it started.
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char *>(nullptr));
        // Reached when execl fails; _exit leaves without running the exit handlers copied from the
        // test process.
        _exit(127);
    }
    return pid;
}
} // namespace

pid_t StartProgram(const TempDir &dir, const std::string &args, const std::string &env) {
    return StartShell(ProgramCommand(dir, args, env));
}

pid_t StartTool(const TempDir &dir, const std::string &tool, const std::string &args,
                const std::string &log) {
    return StartShell("cd '" + dir.Path() + "' && exec '" + std::string(DUSKVORTH_BINARY_DIR) + "/" + tool +
                      "' " + args + " > " + log + " 2>&1");
}

int WaitProgram(pid_t pid, int ms) {
    // A failed fork gives -1, which waitpid would take as any child and kill as far more than one
    // process.
    if (pid <= 0)
        return -1;
    int status = 0;
    const uint32_t start = GetTickCount();
    for (int pass = 0; pass < 1000000; ++pass) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The unsigned difference stays right when the tick count wraps past zero.
        if (done < 0 || GetTickCount() - start > static_cast<uint32_t>(ms))
            break;
        SleepMs(20);
    }
    // The whole group goes first; the second kill covers a child that has not yet made its group.
    // The waitpid after them reaps the process so no zombie stays.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

namespace {
void LinkDemoFiles(const TempDir &dir, std::initializer_list<const char *> names) {
    const std::filesystem::path demo = std::filesystem::path(DUSKVORTH_BINARY_DIR) / "data";
    const std::filesystem::path data = dir.File("data");
    // An existing folder is accepted, so LinkDemoData and LinkDemoVideos can both serve one test;
    // their names do not overlap. Linking the same name twice throws.
    std::filesystem::create_directory(data);
    for (const char *name : names)
        std::filesystem::create_symlink(demo / name, data / name);
}
} // namespace

void LinkDemoData(const TempDir &dir) {
    LinkDemoFiles(dir, {"01", "02", "03", "21", "25"});
}

int TicksFor(int steps, int stepsPerTick) {
    // Rounds up and adds two spare ticks: 10 steps at 4 per tick need 3 ticks, so the result is 5.
    return (steps + stepsPerTick - 1) / stepsPerTick + 2;
}

std::string Delayed(const std::string &script, int ticks) {
    std::istringstream in(script);
    std::string out, line;
    while (std::getline(in, line)) {
        const size_t digits = line.find_first_not_of("0123456789");
        // Lines without a leading number pass through unchanged. An empty line needs its own test
        // because the search then gives npos, not 0. With ticks 5, a line starting with 12 starts
        // with 17 instead.
        if (digits == 0 || line.empty())
            out += line + "\n";
        else
            out += std::to_string(std::stoi(line.substr(0, digits)) + ticks) + line.substr(digits) + "\n";
    }
    return out;
}

void LinkDemoVideos(const TempDir &dir) {
    LinkDemoFiles(dir, {"04", "09", "10", "11", "12", "13", "14", "15", "Video"});
}
