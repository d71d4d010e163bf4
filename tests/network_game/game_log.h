// What a network game's run printed at its end (run.log in its folder).
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

// The state line a run prints at its end: "play: level L ... inmenu I ... players N map M local P ...".
inline std::string StateLine(const TempDir &dir) {
    const std::string log = ReadTextFile(dir.File("run.log"));
    const size_t at = log.rfind("play:");
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

// The word after `key` in a state line.
inline std::string Field(const std::string &line, const std::string &key) {
    const size_t at = line.find(" " + key + " ");
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
}

// The winner part of the last "level-end:" line: `winner "NAME" class C`, `no winner` or `server quit`.
inline std::string Winner(const TempDir &dir) {
    const std::string log = ReadTextFile(dir.File("run.log"));
    const size_t at = log.rfind("level-end: ");
    return at == std::string::npos ? std::string() : log.substr(at + 11, log.find(" steps", at) - at - 11);
}

// Waits at most `ms` milliseconds for `text` in the file `name` of the folder (the run's log by default).
inline bool WaitForLine(const TempDir &dir, const std::string &text, int ms,
                        const std::string &name = "run.log") {
    const uint32_t start = GetTickCount();
    while (GetTickCount() - start < static_cast<uint32_t>(ms)) {
        if (ReadTextFile(dir.File(name)).find(text) != std::string::npos)
            return true;
        SleepMs(50);
    }
    return false;
}

// Every line of a run's log that begins with `prefix`, in order.
inline std::vector<std::string> LinesStarting(const TempDir &dir, const std::string &prefix,
                                              const std::string &name = "run.log") {
    const std::string log = ReadTextFile(dir.File(name));
    std::vector<std::string> lines;
    for (size_t at = 0; at < log.size();) {
        const size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
        at = end == std::string::npos ? log.size() : end + 1;
    }
    return lines;
}

// The names in quotes of a line such as `players: "Player1" "Player1 2"`, in order.
inline std::vector<std::string> QuotedNames(const std::string &line) {
    std::vector<std::string> names;
    for (size_t at = line.find('"'); at != std::string::npos;) {
        const size_t end = line.find('"', at + 1);
        if (end == std::string::npos)
            break;
        names.push_back(line.substr(at + 1, end - at - 1));
        at = line.find('"', end + 1);
    }
    return names;
}

// The names of the last line of a run's log that begins with `prefix` (the level's players, the lobby's,
// the results table's).
inline std::vector<std::string> LastNames(const TempDir &dir, const std::string &prefix) {
    const std::vector<std::string> lines = LinesStarting(dir, prefix);
    return lines.empty() ? std::vector<std::string>() : QuotedNames(lines.back());
}
