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

#include "platform/net_address.h"
#include "tools/lib/list_service.h"
#include "tools/lib/tool_usage.h"

namespace {
std::atomic<bool> StopRequested{false};
void OnSignal(int) {
    StopRequested.store(true);
}

constexpr ToolUsage Usage{
    "list_service",
    "usage: list_service [--bind ADDRESS] [--port N] [--name NAME] [--url URL]\n"
    "                    [--game-port N] [--check-interval SECONDS] [--silent-asks N] [--help]\n"
    "  --bind ADDRESS            the IPv4 address to listen on (127.0.0.1)\n"
    "  --port N                  the port to listen on (2351)\n"
    "  --name NAME               the service's name in the server list\n"
    "  --url URL                 the address the server list announces (http://ADDRESS:PORT/play.asp)\n"
    "  --game-port N             the port a listed game's host answers its echo on (2350)\n"
    "  --check-interval SECONDS  how often each listed game's host is asked (120; 0: never)\n"
    "  --silent-asks N           unanswered asks in a row that drop a game (3)\n"};
} // namespace

int main(int argc, char **argv) {
    ListServiceOptions options;
    options.Port = 2351;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Only in an option's place: a value that reads "--help" is the value.
        if (a == "--help" || a == "-h") {
            std::fputs(Usage.Text, stdout);
            return 0;
        }
        struct Number {
            const char *Option, *What;
            long Low, High;
        };
        static const Number numbers[] = {
            {"--port", "a port", 1, 65535},
            {"--game-port", "a port", 1, 65535},
            {"--check-interval", "seconds", 0, 86400},
            {"--silent-asks", "a count", 1, 1000},
        };
        const bool takesText = a == "--bind" || a == "--name" || a == "--url";
        const Number *number = nullptr;
        for (const Number &n : numbers)
            if (a == n.Option)
                number = &n;
        if (!takesText && number == nullptr)
            return Usage.Refuse("unknown option " + a);
        if (i + 1 >= argc)
            return Usage.Refuse(a + " needs a value");
        const char *text = argv[++i];
        long value = 0;
        uint32_t address = 0;
        if (a == "--bind" && !ParseIPv4(text, address))
            return Usage.Refuse("--bind needs an IPv4 address of four numbers from 0 to 255, not \"" +
                                std::string(text) + "\"");
        if ((a == "--name" || a == "--url") && !ListFieldText(text))
            return Usage.Refuse(a + " may hold no ';' and no control character (it is one field of a line of "
                                    "the server list)");
        if (number != nullptr && !WholeNumber(text, number->Low, number->High, value))
            return Usage.Refuse(a + " needs " + number->What + " from " + std::to_string(number->Low) +
                                " to " + std::to_string(number->High) + ", not \"" + text + "\"");
        if (a == "--bind")
            options.BindAddress = text;
        else if (a == "--name")
            options.Name = text;
        else if (a == "--url")
            options.PublicUrl = text;
        else if (a == "--port")
            options.Port = static_cast<uint16_t>(value);
        else if (a == "--game-port")
            options.GamePort = static_cast<uint16_t>(value);
        else if (a == "--check-interval")
            options.HostCheckIntervalMs = static_cast<uint32_t>(value * 1000);
        else
            options.HostCheckSilentAsks = static_cast<int32_t>(value);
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
