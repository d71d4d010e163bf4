#include "core/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

TCommandLine CommandLine;

namespace {
bool ParseUnsigned(const std::string &text, uint64_t max, uint64_t &out) {
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    errno = 0;
    char *end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != 0 || v > max)
        return false;
    out = v;
    return true;
}
// The number after an option, within 0..max; false (with the error set) when it is missing or out of range.
bool OptionNumber(const std::vector<std::string> &args, size_t &i, uint64_t max, const std::string &error,
                  TCommandLine &cl, uint64_t &v) {
    if (i + 1 < args.size() && ParseUnsigned(args[i + 1], max, v)) {
        ++i;
        return true;
    }
    cl.Error = error;
    return false;
}
} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string> &args) {
    TCommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        bool hasNext = i + 1 < args.size();
        uint64_t v = 0;
        if (i == 0 && a.size() >= 7 && strncasecmp(a.c_str(), "FORCEIP", 7) == 0) {
            // "FORCEIP" followed directly by the address; the bare word alone is ignored.
            cl.ForcedIP = a.substr(7);
        } else if (a == "--exit-after") {
            if (!hasNext || !ParseUnsigned(args[++i], INT64_MAX, v)) {
                cl.Error = "--exit-after needs a number of ticks";
                return cl;
            }
            cl.ExitAfter = static_cast<int64_t>(v);
        } else if (a == "--seed") {
            if (!hasNext || !ParseUnsigned(args[++i], UINT32_MAX, v)) {
                cl.Error = "--seed needs a number from 0 to 4294967295";
                return cl;
            }
            cl.HasSeed = true;
            cl.Seed = static_cast<uint32_t>(v);
        } else if (a == "--fixed-step") {
            cl.FixedStep = true;
            // An optional count: the next word when it is a number (a word that is no number is the
            // next argument).
            if (hasNext && !args[i + 1].empty() && args[i + 1][0] >= '0' && args[i + 1][0] <= '9') {
                if (!ParseUnsigned(args[++i], MaxFixedSteps, v) || v == 0) {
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
            if (!hasNext || !ParseUnsigned(args[++i], 65535, v) || v == 0) {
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
            if (!hasNext || args[i + 1].empty()) {
                cl.Error = "--sound-capture needs a file";
                return cl;
            }
            cl.SoundCapture = args[++i];
        } else if (a == "--play") {
            if (hasNext && args[i + 1] == "tutorial") {
                cl.PlayLevel = PlayTutorial;
                ++i;
            } else if (hasNext && ParseUnsigned(args[i + 1], PlayTutorial - 1, v)) {
                cl.PlayLevel = static_cast<int32_t>(v);
                ++i;
            } else {
                cl.Error = "--play needs a level from 0 to 19, or tutorial";
                return cl;
            }
        } else if (a == "--host") {
            // One level, or a series of them separated by commas.
            const std::string list = hasNext ? args[++i] : std::string();
            size_t from = 0;
            do {
                const size_t comma = list.find(',', from);
                const std::string level =
                    list.substr(from, comma == std::string::npos ? comma : comma - from);
                if (!ParseUnsigned(level, PlayTutorial - 1, v) || cl.HostLevels.size() >= 20) {
                    cl.Error = "--host needs a level from 0 to 19, or up to 20 of them separated by commas";
                    return cl;
                }
                cl.HostLevels.push_back(static_cast<int32_t>(v));
                from = comma == std::string::npos ? std::string::npos : comma + 1;
            } while (from != std::string::npos);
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
            if (v < 500) {
                cl.Error = "--net-timeout needs milliseconds from 500 to 30000";
                return cl;
            }
            cl.NetTimeoutMs = static_cast<uint32_t>(v);
        } else if (a == "--tick-ms") {
            if (!OptionNumber(args, i, 1000, "--tick-ms needs milliseconds from 1 to 1000", cl, v))
                return cl;
            if (v == 0) {
                cl.Error = "--tick-ms needs milliseconds from 1 to 1000";
                return cl;
            }
            cl.TickMs = static_cast<int32_t>(v);
        } else if (a == "--join") {
            const std::string target = hasNext ? args[++i] : std::string();
            const size_t colon = target.find(':');
            cl.JoinAddress = target.substr(0, colon);
            if (cl.JoinAddress.empty() || (colon != std::string::npos &&
                                           (!ParseUnsigned(target.substr(colon + 1), 65535, v) || v == 0))) {
                cl.Error = "--join needs ADDRESS or ADDRESS:PORT (port 1 to 65535)";
                return cl;
            }
            cl.JoinPort = colon == std::string::npos ? 0 : static_cast<uint16_t>(v);
        } else {
            cl.Error = "unknown argument: " + a;
            return cl;
        }
    }
    if ((cl.HostLevel >= 0) + !cl.JoinAddress.empty() + (cl.PlayLevel >= 0) > 1)
        cl.Error = "--host, --join and --play each start a game of their own: use one";
    if (!cl.SoundCapture.empty() && !cl.FixedStep)
        cl.Error =
            "--sound-capture needs --fixed-step: only a run on the fixed-step clock mixes its sound itself";
    return cl;
}
