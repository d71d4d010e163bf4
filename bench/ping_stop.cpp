// How long a new game list waits for the ping thread: the thread is waiting for the echo of a host on
// 127.0.0.1 that never answers, and is asked to stop. The goal is well under 100 ms (the thread looks
// at its stop flag every 10 ms), whatever the echo's time-out.
#include <benchmark/benchmark.h>

#include "bench/run_benchmarks.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/ping_thread.h"
#include "net/web_game_list.h"

namespace {
void PingThreadStopWhileWaiting(benchmark::State &state) {
    // A silent host: a UDP socket that takes the echo and answers nothing.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length) != 0) {
        state.SkipWithError("no UDP socket on 127.0.0.1");
        return;
    }
    PingMethodChoice = PingMethod::UdpEcho;
    PingEchoTarget.Port = ntohs(a.sin_port);
    PingEchoTimeoutMs = 600000;
    for (auto _ : state) {
        state.PauseTiming();
        ParseGameList("127000000001010220241011120042;7;200;0;41;6;\r\n");
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) != 1) {
            state.SkipWithError("the echo never went out");
            break;
        }
        uint8_t in[512];
        recv(fd, in, sizeof(in), 0);
        state.ResumeTiming();
        StopPingThread();
    }
    close(fd);
    ResetWebList();
}
BENCHMARK(PingThreadStopWhileWaiting)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
