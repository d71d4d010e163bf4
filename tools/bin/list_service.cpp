// list_service [--bind ADDRESS] [--port N] [--name NAME] [--url URL] [--game-port N]
//              [--check-interval SECONDS] [--silent-asks N]: runs a web game-list service until
// interrupted. By default it listens on 127.0.0.1 port 2351, where the game looks for one; to serve other
// computers, bind an address they reach and give the address they use as --url
// (http://host:port/play.asp). Every --check-interval seconds (120; 0: never) it asks each listed game's
// host for the game's echo on the game port (2350), and drops a game whose host left --silent-asks asks
// (3) in a row unanswered.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/lib/list_service.h"

namespace {
std::atomic<bool> StopRequested{false};
void OnSignal(int) {
    StopRequested.store(true);
}
// The whole number from low to high that an option's text gives, into value; otherwise says what the
// option needs and answers false.
bool TakeNumber(const std::string &option, const char *text, long low, long high, const char *what,
                long &value) {
    char *end = nullptr;
    value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && value >= low && value <= high)
        return true;
    std::fprintf(stderr, "list_service: %s needs %s from %ld to %ld\n", option.c_str(), what, low, high);
    return false;
}

constexpr const char *Usage =
    "usage: list_service [--bind ADDRESS] [--port N] [--name NAME] [--url URL]\n"
    "                    [--game-port N] [--check-interval SECONDS] [--silent-asks N]\n";
} // namespace

int main(int argc, char **argv) {
    ListServiceOptions options;
    options.Port = 2351;
    long value = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--bind" && hasValue) {
            options.BindAddress = argv[++i];
        } else if (a == "--port" && hasValue) {
            const long port = std::strtol(argv[++i], nullptr, 10);
            if (port < 1 || port > 65535) {
                std::fprintf(stderr, "list_service: --port needs a port from 1 to 65535\n");
                return 2;
            }
            options.Port = static_cast<uint16_t>(port);
        } else if (a == "--name" && hasValue) {
            options.Name = argv[++i];
        } else if (a == "--url" && hasValue) {
            options.PublicUrl = argv[++i];
        } else if (a == "--game-port" && hasValue) {
            if (!TakeNumber(a, argv[++i], 1, 65535, "a port", value))
                return 2;
            options.GamePort = static_cast<uint16_t>(value);
        } else if (a == "--check-interval" && hasValue) {
            if (!TakeNumber(a, argv[++i], 0, 86400, "seconds", value))
                return 2;
            options.HostCheckIntervalMs = static_cast<uint32_t>(value * 1000);
        } else if (a == "--silent-asks" && hasValue) {
            if (!TakeNumber(a, argv[++i], 1, 1000, "a count", value))
                return 2;
            options.HostCheckSilentAsks = static_cast<int32_t>(value);
        } else {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    ListService service;
    if (!service.Open(options)) {
        std::fprintf(stderr, "list_service: cannot listen on %s port %u\n", options.BindAddress.c_str(),
                     static_cast<unsigned>(options.Port));
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("list_service: serving %s\n", service.BaseAddress().c_str());
    std::fflush(stdout);
    service.Run(StopRequested);
    return 0;
}
