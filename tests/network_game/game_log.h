// What a network game's run printed at its end (run.log in its folder).
#pragma once

#include <string>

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
