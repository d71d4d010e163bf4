/*
 * Answers help requests, refuses bad command lines and turns argument text into bounded numbers.
 * PlainWords passes each refusal through Refuse, so a nonzero result has already been reported.
 * Both number parsers leave `value` untouched on failure.
 */
#include "tools/lib/tool_usage.h"

#include "core/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ToolUsage::Help(int argc, char **argv) const {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Text, stdout);
            return true;
        }
    return false;
}

int ToolUsage::Refuse(const std::string &reason) const {
    std::fprintf(stderr, "%s: %s\n%s", Name, reason.c_str(), Text);
    return 2;
}

int ToolUsage::PlainWords(int argc, char **argv, int least, int most) const {
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-')
            return Refuse(std::string("unknown option ") + argv[i]);
    if (argc - 1 < least)
        return Refuse("too few arguments");
    if (argc - 1 > most)
        return Refuse("too many arguments");
    return 0;
}

bool WholeNumber(const char *text, long low, long high, long &value) {
    uint64_t v = 0;
    // A negative `high` is turned away first, since the cast would make it a huge limit.
    if (high < 0 || !DigitsNumber(text, static_cast<uint64_t>(high), v) || static_cast<long>(v) < low)
        return false;
    value = static_cast<long>(v);
    return true;
}

bool DecimalNumber(const char *text, double low, double high, double &value) {
    errno = 0;
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    // Refuses empty text and trailing characters such as "1.5x". strtod accepts "nan", which would
    // pass both range comparisons, hence isfinite.
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v) || v < low || v > high)
        return false;
    value = v;
    return true;
}
