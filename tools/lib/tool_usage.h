// The command line of a tool: --help (or -h) shows its usage on the standard output with status 0; a bad
// option or value is told on the error output with the usage and status 2.
#pragma once

#include <string>

struct ToolUsage {
    const char *Name; // as its messages name it
    const char *Text; // "usage: NAME ...", and any lines that explain it

    // True when --help or -h is among the words: the usage is then shown. Only for a tool that takes no
    // option with a value (every word is an option or a name); one that does shows its usage when it
    // meets --help in an option's place, so that a value reading "--help" stays a value.
    bool Help(int argc, char **argv) const;
    // Tells why the command line is refused, then the usage; returns 2, the status of a bad command line.
    int Refuse(const std::string &reason) const;
    // A command line of `least` to `most` plain words (names of files and folders) after the tool's name:
    // 0 when it is one, else the status of the refusal told (an option it does not take, a word too many
    // or too few). A name that starts with '-' is given as ./NAME.
    int PlainWords(int argc, char **argv, int least, int most) const;
};

// The whole number of `text` (all of it, digits only, as the game's own command line) from low to high.
bool WholeNumber(const char *text, long low, long high, long &value);
// The decimal number of `text` (all of it) from low to high.
bool DecimalNumber(const char *text, double low, double high, double &value);
