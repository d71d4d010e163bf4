/*
 * Turns the words given to the program into one TCommandLine record, and holds the usage text for
 * them. ParseCommandLine walks the words from left to right, and an option that takes a value
 * moves the index onto it, so the loop goes on with the word after. Numbers pass through
 * DigitsNumber, directly or by way of OptionNumber, and are narrowed only after their range check.
 * The first bad word ends the reading with a message in Error, so a caller must look at Error
 * before using the other fields. Rules between options are checked after the loop, where their
 * order no longer matters.
 */
#include "core/command_line.h"

#include "platform/net_address.h"

#include <strings.h>

// Starts with the struct's defaults. The parser fills a record of its own, so a result counts here
// only once it is assigned.
TCommandLine CommandLine;

// Value is written only on success, so a refused text leaves the caller's number as it was.
// Leading zeros are accepted: "007" gives 7.
bool DigitsNumber(const std::string &Text, uint64_t Max, uint64_t &Value) {
    if (Text.empty() || Text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    uint64_t v = 0;
    for (const char c : Text) {
        const auto digit = static_cast<uint64_t>(c - '0');
        // Tested before the multiplication, so v * 10 + digit can neither pass Max nor wrap round.
        // With Max 65535 and v 6553, a digit 5 passes (65530 / 10 = 6553) and gives 65535, while a
        // 6 fails (65529 / 10 = 6552). digit > Max has to come first, or Max - digit would wrap
        // for a small Max such as 6.
        if (digit > Max || v > (Max - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    Value = v;
    return true;
}

namespace {
// The number after an option, within 0..max; false (with the error set) when it is missing or out of range.
bool OptionNumber(const std::vector<std::string> &args, size_t &i, uint64_t max, const std::string &error,
                  TCommandLine &cl, uint64_t &v) {
    // The index moves only when the number is good, and then rests on the value's word. A lower
    // limit above 0 is left to the caller.
    if (i + 1 < args.size() && DigitsNumber(args[i + 1], max, v)) {
        ++i;
        return true;
    }
    cl.Error = error;
    return false;
}
} // namespace

// FORCEIP is looked for at index 0, so args must not begin with the program's name. A result with
// Error set can still hold the values read before the bad word.
TCommandLine ParseCommandLine(const std::vector<std::string> &args) {
    TCommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        bool hasNext = i + 1 < args.size();
        uint64_t v = 0;
        if (a == "--help" || a == "-h") {
            // Returning at once also skips the checks after the loop: "--host 3 --wait-clients 0
            // --help" gives the help and no error.
            cl.Help = true;
            return cl;
        } else if (i == 0 && a.size() >= 7 && strncasecmp(a.c_str(), "FORCEIP", 7) == 0) {
            // "FORCEIP" followed directly by the address; the bare word alone is ignored. Anything but an
            // address would be announced to every player of the web game list as this host's.
            uint32_t address = 0;
            // The prefix is 7 letters in either case, so the address begins at offset 7. The bare
            // word skips both tests and leaves ForcedIP empty, just as if it had not been given.
            if (a.size() > 7 && (!ParseIPv4(a.substr(7), address) || !HostIPv4(address))) {
                cl.Error = "FORCEIP needs an IPv4 address in the same word (FORCEIP192.0.2.7), not \"" +
                           a.substr(7) + "\"";
                return cl;
            }
            cl.ForcedIP = a.substr(7);
        } else if (a == "--exit-after") {
            // hasNext must be tested first, as it keeps ++i from running past the last word. The
            // limit INT64_MAX makes the cast to the signed field lossless.
            if (!hasNext || !DigitsNumber(args[++i], INT64_MAX, v)) {
                cl.Error = "--exit-after needs a number of ticks";
                return cl;
            }
            cl.ExitAfter = static_cast<int64_t>(v);
        } else if (a == "--seed") {
            if (!hasNext || !DigitsNumber(args[++i], UINT32_MAX, v)) {
                cl.Error = "--seed needs a number from 0 to 4294967295";
                return cl;
            }
            // Tells a chosen seed of 0 from no seed, since Seed is 0 in both cases.
            cl.HasSeed = true;
            cl.Seed = static_cast<uint32_t>(v);
        } else if (a == "--fixed-step") {
            cl.FixedStep = true;
            // An optional count: the next word when it is a number (a word that is no number is the
            // next argument).
            if (hasNext && !args[i + 1].empty() && args[i + 1][0] >= '0' && args[i + 1][0] <= '9') {
                // The leading digit has already claimed this word as the count, so "5x", "0" and
                // "101" are errors and are not tried as the next argument.
                if (!DigitsNumber(args[++i], MaxFixedSteps, v) || v == 0) {
                    cl.Error =
                        "--fixed-step takes a number of steps from 1 to " + std::to_string(MaxFixedSteps);
                    return cl;
                }
                cl.FixedSteps = static_cast<int32_t>(v);
            }
        } else if (a == "--computer-hero") {
            cl.ComputerHero = true;
        } else if (a == "--exit-at-level-end") {
            cl.ExitAtLevelEnd = true;
        } else if (a == "--sound-check") {
            cl.SoundCheck = true;
        } else if (a == "--port") {
            // A 0 is refused because Port uses it for "none".
            if (!hasNext || !DigitsNumber(args[++i], 65535, v) || v == 0) {
                cl.Error = "--port needs a port from 1 to 65535";
                return cl;
            }
            cl.Port = static_cast<uint16_t>(v);
        } else if (a == "--input-script") {
            if (!hasNext) {
                cl.Error = "--input-script needs a file";
                return cl;
            }
            cl.InputScript = args[++i];
        } else if (a == "--sound-capture") {
            // An empty name is refused here because the check after the loop reads an empty
            // SoundCapture as the option not being given.
            if (!hasNext || args[i + 1].empty()) {
                cl.Error = "--sound-capture needs a file";
                return cl;
            }
            cl.SoundCapture = args[++i];
        } else if (a == "--play") {
            // PlayTutorial is 20, one above the last campaign level, so the number 20 is refused
            // below and only the word reaches the tutorial.
            if (hasNext && args[i + 1] == "tutorial") {
                cl.PlayLevel = PlayTutorial;
                ++i;
            } else if (hasNext && DigitsNumber(args[i + 1], PlayTutorial - 1, v)) {
                cl.PlayLevel = static_cast<int32_t>(v);
                ++i;
            } else {
                cl.Error = "--play needs a level from 0 to 19, or tutorial";
                return cl;
            }
        } else if (a == "--host") {
            // One level, or a series of them separated by commas.
            const std::string list = hasNext ? args[++i] : std::string();
            // Each round takes the text from `from` to the next comma: "3,7" gives "3", then
            // `from` is 2 and "7" is the last piece. A missing value leaves the list empty, which
            // fails in the first round.
            size_t from = 0;
            do {
                const size_t comma = list.find(',', from);
                const std::string level =
                    list.substr(from, comma == std::string::npos ? comma : comma - from);
                // An empty piece is no number, so "3,,7" and "3," are refused. The size is tested
                // before the push, so the 21st level is the one that fails.
                if (!DigitsNumber(level, PlayTutorial - 1, v) || cl.HostLevels.size() >= 20) {
                    cl.Error = "--host needs a level from 0 to 19, or up to 20 of them separated by commas";
                    return cl;
                }
                cl.HostLevels.push_back(static_cast<int32_t>(v));
                from = comma == std::string::npos ? std::string::npos : comma + 1;
            } while (from != std::string::npos);
            // front() has an element here, since each round either pushes a level or returns.
            cl.HostLevel = cl.HostLevels.front();
        } else if (a == "--end-level-after") {
            if (!OptionNumber(args, i, INT64_MAX, "--end-level-after needs a number of ticks", cl, v))
                return cl;
            cl.EndLevelAfter = static_cast<int64_t>(v);
        } else if (a == "--wait-clients") {
            if (!OptionNumber(args, i, 6, "--wait-clients needs a number from 0 to 6", cl, v))
                return cl;
            cl.WaitClients = static_cast<int32_t>(v);
        } else if (a == "--computer-players") {
            if (!OptionNumber(args, i, 6, "--computer-players needs a number from 0 to 6", cl, v))
                return cl;
            cl.ComputerPlayers = static_cast<int32_t>(v);
        } else if (a == "--exit-in-level") {
            if (!OptionNumber(args, i, INT64_MAX, "--exit-in-level needs a number of ticks", cl, v))
                return cl;
            cl.ExitInLevel = static_cast<int64_t>(v);
        } else if (a == "--net-timeout") {
            if (!OptionNumber(args, i, 30000, "--net-timeout needs milliseconds from 500 to 30000", cl, v))
                return cl;
            // OptionNumber has checked the upper limit only. A 0 must not get through in any case,
            // as NetTimeoutMs uses it for the default time.
            if (v < 500) {
                cl.Error = "--net-timeout needs milliseconds from 500 to 30000";
                return cl;
            }
            cl.NetTimeoutMs = static_cast<uint32_t>(v);
        } else if (a == "--tick-ms") {
            if (!OptionNumber(args, i, 1000, "--tick-ms needs milliseconds from 1 to 1000", cl, v))
                return cl;
            // In TickMs a 0 means no shortest tick, so it is not accepted as a given value.
            if (v == 0) {
                cl.Error = "--tick-ms needs milliseconds from 1 to 1000";
                return cl;
            }
            cl.TickMs = static_cast<int32_t>(v);
        } else if (a == "--join") {
            const std::string target = hasNext ? args[++i] : std::string();
            // Without a colon the address is the whole word, as substr(0, npos) takes everything.
            // The split is at the first colon, so "host:80:1" leaves "80:1" for the port, which is
            // no plain number and is refused.
            const size_t colon = target.find(':');
            cl.JoinAddress = target.substr(0, colon);
            // No address or computer's name starts with '-': such a word is an option, not the value.
            if (cl.JoinAddress.empty() || cl.JoinAddress[0] == '-' ||
                (colon != std::string::npos &&
                 (!DigitsNumber(target.substr(colon + 1), 65535, v) || v == 0))) {
                cl.Error = "--join needs ADDRESS or ADDRESS:PORT (port 1 to 65535)";
                return cl;
            }
            // v holds a port only when there was a colon. The 0 stored otherwise stands for the
            // game's port, which is why a written port 0 is refused above.
            cl.JoinPort = colon == std::string::npos ? 0 : static_cast<uint16_t>(v);
        } else {
            cl.Error = "unknown argument: " + a;
            return cl;
        }
    }
    // WaitClients starts at 1, so this is reached only by an explicit --wait-clients 0 without
    // computer players. This check and the two below each overwrite Error, so the last one that
    // fails gives the message.
    if (cl.HostLevel >= 0 && cl.WaitClients + cl.ComputerPlayers == 0)
        cl.Error = "--host needs another player to start the game: --wait-clients or --computer-players of 1 "
                   "or more";
    // Each test adds 0 or 1. The levels are compared with 0 because 0 is a real level and -1 means
    // none.
    if ((cl.HostLevel >= 0) + !cl.JoinAddress.empty() + (cl.PlayLevel >= 0) > 1)
        cl.Error = "--host, --join and --play each start a game of their own: use one";
    if (!cl.SoundCapture.empty() && !cl.FixedStep)
        cl.Error =
            "--sound-capture needs --fixed-step: only a run on the fixed-step clock mixes its sound itself";
    return cl;
}

// The limits in this text are typed by hand: a change to PlayTutorial, MaxFixedSteps or a range in
// the parser must be repeated here.
std::string CommandLineUsage() {
    // The text starts on the line after the opening quote.
    static const char *const Usage = R"(
usage: duskvorth [FORCEIPaddress] [--exit-after N] [--seed N] [--fixed-step [N]] [--input-script FILE]
                 [--play LEVEL [--computer-hero]] [--exit-at-level-end] [--sound-check] [--port N]
                 [--sound-capture FILE] [--host LEVEL[,LEVEL...] [--wait-clients N] [--computer-players K]
                 [--end-level-after N]] [--join ADDRESS[:PORT]] [--exit-in-level N] [--net-timeout MS]
                 [--tick-ms MS]

  FORCEIPaddress          the IPv4 address a hosted game announces in the web game list
  --exit-after N          quit normally after N ticks of the main loop (0, as without it: never)
  --seed N                seed the random generator with N (0 to 4294967295)
  --fixed-step [N]        every tick counts N 10-ms game steps (1 to 100; 1 when left out)
  --input-script FILE     feed the timed input events of FILE through the window's handlers
  --play LEVEL            play campaign level LEVEL (0 to 19) or tutorial at once
  --computer-hero         with --play or --host: this computer's hero is a computer player too
  --exit-at-level-end     quit at the level's end and print it (status 3 when the run stops first)
  --sound-check           play every sound of the catalogue once, in turn
  --sound-capture FILE    with --fixed-step: write the run's mix to FILE (16-bit stereo WAV)
  --port N                network games on UDP port N (1 to 65535), searches kept on this machine
  --host LEVEL[,LEVEL...] host a network game of the campaign levels, one game each
  --wait-clients N        with --host: start once N clients (0 to 6; 1) have joined and are ready
  --computer-players K    with --host: add K computer players (0 to 6)
  --end-level-after N     with --host: end each level N ticks after its play began
  --join ADDRESS[:PORT]   join the game at ADDRESS (an IPv4 address or a computer's name)
  --exit-in-level N       quit normally N ticks after a level was entered
  --net-timeout MS        a silent network peer is lost, and a join's look-up and search are given
                          up, after MS milliseconds (500 to 30000; else 10 to 30 s, and 30 s)
  --tick-ms MS            no tick of the main loop is shorter than MS milliseconds (1 to 1000)
  --help, -h              this text

Exit status: 0 normally; 1 when the game could not start or its sound capture could not be written;
2 for a bad command line (or a --host level that is no network map); 3 when --exit-at-level-end saw no
level end; 4 when no network game could be hosted or joined. README.md ("Command line") tells more.
)";
    return Usage + 1;
}
