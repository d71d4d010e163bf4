// list_service [--bind ADDRESS] [--port N] [--name NAME] [--url URL]: runs a web game-list service
// until interrupted. By default it listens on 127.0.0.1 port 2351, where the game looks for one; to
// serve other computers, bind an address they reach and give the address they use as --url
// (http://host:port/play.asp).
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
} // namespace

int main(int argc, char **argv) {
    ListServiceOptions options;
    options.Port = 2351;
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
        } else {
            std::fprintf(stderr,
                         "usage: list_service [--bind ADDRESS] [--port N] [--name NAME] [--url URL]\n");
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
