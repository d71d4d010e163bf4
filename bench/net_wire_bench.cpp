// The bytes a client of a network game receives on the wire. A host and its clients play a demo level
// with seven players as separate programs (the game binary beside this one, headless, on the real
// clock) over 127.0.0.1; computer players fill the places no client takes. Every client talks to its
// host through a relay in this program that counts each datagram both ways, with its IPv4 and UDP
// headers (28 bytes), per client and per second, and takes each one apart: the transport's datagram
// and message headers, the game's messages, acknowledgements, the transport's control and discovery.
//
// Printed: per client the median and peak bytes a second it received during play (and sent), over all
// clients the same, and what an average second of a client's received bytes is made of. The goal is
// a median of at most 3.75 KB/s (1 KB = 1000 bytes) with seven players.
//
// Environment: NET_WIRE_LEVEL (campaign level, default 0), NET_WIRE_SECONDS (seconds of play, default
// 60), NET_WIRE_CLIENTS (client programs, 1 to 6, default 6).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/run_benchmarks.h"
#include "platform/session_wire.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int EnvNumber(const char *name, int low, int high, int fallback) {
    const char *v = std::getenv(name);
    if (v == nullptr || *v == 0)
        return fallback;
    return std::clamp(std::atoi(v), low, high);
}

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A UDP socket bound to a free port of 127.0.0.1, not blocking.
int BoundSocket(uint16_t &port) {
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        close(s);
        return -1;
    }
    port = ntohs(a.sin_port);
    return s;
}

struct Program {
    std::string Name;
    fs::path Dir;
    pid_t Pid = -1;
    int Status = -1;
};

// The game in a folder of its own (its settings are written beside it), the archives of its data linked
// from the build and the data's folders copied: the game writes into some of them (the last play list),
// which must not change the build's demo data.
bool Start(Program &p, const fs::path &build, const fs::path &work, const std::vector<std::string> &args) {
    std::error_code ec;
    p.Dir = work / p.Name;
    fs::create_directories(p.Dir / "data", ec);
    for (const auto &entry : fs::directory_iterator(build / "data", ec)) {
        const fs::path to = p.Dir / "data" / entry.path().filename();
        if (entry.is_directory())
            fs::copy(entry.path(), to, fs::copy_options::recursive, ec);
        else
            fs::create_symlink(entry.path(), to, ec);
        if (ec)
            return false;
    }
    fs::copy_file(build / "duskvorth", p.Dir / "duskvorth", fs::copy_options::overwrite_existing, ec);
    if (ec)
        return false;
    std::vector<std::string> argv = {"./duskvorth"};
    argv.insert(argv.end(), args.begin(), args.end());
    p.Pid = fork();
    if (p.Pid < 0)
        return false;
    if (p.Pid == 0) {
        if (chdir(p.Dir.c_str()) != 0)
            _exit(126);
        const int log = open("run.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("DUSKVORTH_NO_DIALOGS", "1", 1);
        setenv("DUSKVORTH_ASSUME_ACCELERATED", "1", 1);
        setenv("XDG_DATA_HOME", (p.Dir / "xdg").c_str(), 1);
        unsetenv("DISPLAY");
        std::vector<char *> raw;
        for (std::string &a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        _exit(127);
    }
    return true;
}

// One client's traffic through the relay, second by second.
struct RelayedClient {
    sockaddr_in Address{};
    int Upstream = -1; // this client's socket towards the host
    std::vector<NetWireBytes> Received, Sent;
};

NetWireBytes &Second(std::vector<NetWireBytes> &series, size_t second) {
    if (series.size() <= second)
        series.resize(second + 1);
    return series[second];
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The seconds of play: from the second after a client first took at least 20 datagrams in a second,
// to the second before it last did (the seconds of loading and leaving only partly play).
std::vector<size_t> PlaySeconds(const std::vector<NetWireBytes> &received) {
    size_t first = SIZE_MAX, last = 0;
    for (size_t s = 0; s < received.size(); ++s)
        if (received[s].Datagrams >= 20) {
            first = std::min(first, s);
            last = s;
        }
    std::vector<size_t> out;
    for (size_t s = first + 1; first != SIZE_MAX && s < last; ++s)
        out.push_back(s);
    return out;
}

struct Result {
    std::string Error;
    std::vector<RelayedClient> Clients;
};

Result PlayThroughRelay(int level, int seconds, int clients) {
    Result r;
    const fs::path build = fs::read_symlink("/proc/self/exe").parent_path();
    if (!fs::exists(build / "duskvorth") || !fs::exists(build / "data")) {
        r.Error = "the game (duskvorth) and its demo data must be built beside this program";
        return r;
    }
    uint16_t hostPort = 0, relayPort = 0;
    const int probe = BoundSocket(hostPort); // a free port for the host, given up just before it starts
    const int relay = BoundSocket(relayPort);
    if (probe < 0 || relay < 0) {
        r.Error = "no free UDP port on 127.0.0.1";
        return r;
    }
    char pattern[] = "/tmp/duskvorth-net-wire.XXXXXX";
    const fs::path work = mkdtemp(pattern) ? fs::path(pattern) : fs::path();
    if (work.empty()) {
        r.Error = "no work folder";
        return r;
    }
    // The host leaves the level after that many ticks (100 a second at most), and its clients with it.
    const std::string ticks = std::to_string(100 * seconds);
    std::vector<Program> programs(1 + static_cast<size_t>(clients));
    programs[0].Name = "host";
    close(probe);
    bool started =
        Start(programs[0], build, work,
              {"--host", std::to_string(level), "--wait-clients", std::to_string(clients),
               "--computer-players", std::to_string(6 - clients), "--computer-hero", "--seed", "5", "--port",
               std::to_string(hostPort), "--exit-in-level", ticks, "--exit-at-level-end"});
    for (int c = 1; c <= clients && started; ++c) {
        programs[c].Name = "client" + std::to_string(c);
        started = Start(programs[c], build, work,
                        {"--join", "127.0.0.1", "--port", std::to_string(relayPort), "--exit-at-level-end"});
    }

    const sockaddr_in host = Loopback(hostPort);
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(3 * seconds + 240);
    std::vector<uint8_t> buffer(65536);
    size_t running = programs.size();
    while (started && running > 0 && Clock::now() < deadline) {
        std::vector<pollfd> fds = {{relay, POLLIN, 0}};
        for (const RelayedClient &c : r.Clients)
            fds.push_back({c.Upstream, POLLIN, 0});
        poll(fds.data(), fds.size(), 50);
        const size_t second = static_cast<size_t>(
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count());
        // From the clients towards the host.
        for (;;) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                recvfrom(relay, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (n < 0)
                break;
            auto it = std::find_if(r.Clients.begin(), r.Clients.end(), [&](const RelayedClient &c) {
                return c.Address.sin_port == from.sin_port &&
                       c.Address.sin_addr.s_addr == from.sin_addr.s_addr;
            });
            if (it == r.Clients.end()) {
                RelayedClient c;
                c.Address = from;
                uint16_t unused = 0;
                c.Upstream = BoundSocket(unused);
                if (c.Upstream < 0)
                    continue;
                r.Clients.push_back(std::move(c));
                it = r.Clients.end() - 1;
            }
            TallyDatagram(buffer.data(), static_cast<size_t>(n), Second(it->Sent, second));
            sendto(it->Upstream, buffer.data(), static_cast<size_t>(n), 0,
                   reinterpret_cast<const sockaddr *>(&host), sizeof host);
        }
        // From the host towards each client.
        for (RelayedClient &c : r.Clients)
            for (;;) {
                const ssize_t n = recv(c.Upstream, buffer.data(), buffer.size(), 0);
                if (n < 0)
                    break;
                TallyDatagram(buffer.data(), static_cast<size_t>(n), Second(c.Received, second));
                sendto(relay, buffer.data(), static_cast<size_t>(n), 0,
                       reinterpret_cast<const sockaddr *>(&c.Address), sizeof c.Address);
            }
        running = 0;
        for (Program &p : programs) {
            if (p.Pid > 0 && p.Status < 0) {
                int status = 0;
                if (waitpid(p.Pid, &status, WNOHANG) == p.Pid)
                    p.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            running += p.Pid > 0 && p.Status < 0;
        }
    }
    for (Program &p : programs)
        if (p.Pid > 0 && p.Status < 0) {
            kill(p.Pid, SIGKILL);
            waitpid(p.Pid, nullptr, 0);
            r.Error = p.Name + " did not end in time";
        }
    // Status 3: the program left the level before its end, as --exit-in-level has it.
    for (const Program &p : programs)
        if (r.Error.empty() && p.Status != 0 && p.Status != 3) {
            r.Error = p.Name + " ended with status " + std::to_string(p.Status);
            std::ifstream log(p.Dir / "run.log");
            std::string line, tail;
            while (std::getline(log, line))
                tail = line;
            std::fprintf(stderr, "%s, its last line: %s\n", r.Error.c_str(), tail.c_str());
        }
    if (!started && r.Error.empty())
        r.Error = "the programs could not be started";
    for (RelayedClient &c : r.Clients)
        close(c.Upstream);
    close(relay);
    std::error_code ec;
    fs::remove_all(work, ec);
    return r;
}

void SevenPlayersOnTheWire(benchmark::State &state) {
    const int level = EnvNumber("NET_WIRE_LEVEL", 0, 19, 0);
    const int seconds = EnvNumber("NET_WIRE_SECONDS", 10, 3600, 60);
    const int clients = EnvNumber("NET_WIRE_CLIENTS", 1, 6, 6);
    Result r;
    for (auto _ : state)
        r = PlayThroughRelay(level, seconds, clients);
    if (!r.Error.empty()) {
        state.SkipWithError(r.Error.c_str());
        return;
    }
    std::vector<double> all, allSent;
    NetWireBytes sum;
    double counted = 0;
    std::printf("\nlevel %d, %d client programs, %d s of play; bytes a second with IP and UDP headers\n",
                level, clients, seconds);
    std::printf("client  seconds  received median  peak  datagrams/s  |  sent median  peak\n");
    for (size_t i = 0; i < r.Clients.size(); ++i) {
        const RelayedClient &c = r.Clients[i];
        std::vector<double> got, sent, datagrams;
        for (size_t s : PlaySeconds(c.Received)) {
            got.push_back(c.Received[s].Total());
            datagrams.push_back(c.Received[s].Datagrams);
            sent.push_back(s < c.Sent.size() ? c.Sent[s].Total() : 0);
            sum += c.Received[s];
            counted += 1;
        }
        if (got.empty())
            continue;
        all.insert(all.end(), got.begin(), got.end());
        allSent.insert(allSent.end(), sent.begin(), sent.end());
        std::printf("%6zu  %7zu  %15.0f  %5.0f  %11.1f  |  %11.0f  %5.0f\n", i + 1, got.size(), Median(got),
                    *std::max_element(got.begin(), got.end()), Median(datagrams), Median(sent),
                    *std::max_element(sent.begin(), sent.end()));
    }
    if (all.empty() || counted == 0) {
        state.SkipWithError("no client played");
        return;
    }
    const double median = Median(all), peak = *std::max_element(all.begin(), all.end());
    std::printf("all     %7zu  %15.0f  %5.0f               |  %11.0f  %5.0f\n", all.size(), median, peak,
                Median(allSent), *std::max_element(allSent.begin(), allSent.end()));
    const double total = sum.Total();
    const auto part = [&](const char *name, double bytes) {
        std::printf("  %-26s %8.1f B/s  %5.1f %%\n", name, bytes / counted,
                    total > 0 ? 100 * bytes / total : 0);
    };
    std::printf("a client's received second, on average (%.1f datagrams, %.0f %% of them compressed):\n",
                sum.Datagrams / counted, sum.Datagrams > 0 ? 100 * sum.Compressed / sum.Datagrams : 0);
    part("IP and UDP headers", sum.IpUdp);
    part("datagram headers", sum.Header);
    part("message headers", sum.MessageHeaders);
    part("messages (game bytes)", sum.Messages);
    part("acknowledgements", sum.Acknowledgements);
    part("control (pings, connects)", sum.Control);
    part("discovery", sum.Discovery);
    part("unreadable", sum.Unreadable);
    std::printf("received median %.2f KB/s, peak %.2f KB/s (goal: median at most 3.75 KB/s)\n", median / 1000,
                peak / 1000);
    state.counters["median_Bps"] = median;
    state.counters["peak_Bps"] = peak;
    state.counters["datagrams_per_s"] = sum.Datagrams / counted;
}

BENCHMARK(SevenPlayersOnTheWire)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
