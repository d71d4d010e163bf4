// The host's step in a network game on the largest demo level with seven players, hosted on
// 127.0.0.1: once with no client, once with six clients joined as real sessions of this process, each
// with one player. A host step is what the main loop runs on the host each tick: the network tick, the
// game step and every client's frame built and sent. The clients receive what the host sends between
// the timed steps. The counters give the host's step time, the bytes each client received per tick and
// the frames it received; at the end the ratio of the two step times is printed (the goal is 1.5x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/ai_scene.h"
#include "bench/run_benchmarks.h"
#include "core/game_frame.h"
#include "net/connected_clients.h"
#include "net/event_queues.h"
#include "net/network.h"
#include "net/server_frame.h"
#include "platform/clock.h"

namespace {

constexpr int BenchClients = 6;

struct TBenchClient {
    TNetwork Net;
    double Bytes = 0;
    double Messages = 0;
};

TAiScene *Scene = nullptr;
std::unique_ptr<TBenchClient> Clients[BenchClients];
std::string SetupError;
double StepSeconds[2] = {0, 0};

void PumpAll() {
    NetObject->TimerTick();
    NetObject->ReceiveNetMessages(NetObject->NetMessageCount());
    for (auto &c : Clients)
        if (c) {
            c->Net.TimerTick();
            c->Net.ReceiveNetMessages(100000);
        }
}

// Pumps everyone until `done`, at most ten seconds.
template <class Done> bool PumpUntil(Done done) {
    const uint32_t start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 10000)
            return false;
        PumpAll();
        SleepMs(1);
    }
    return true;
}

// The host's session on a free port of 127.0.0.1 and six clients joined to it by address.
bool StartSessions() {
    CreateNetwork();
    NetObject->HostSession("Bench", "Host", 0, true);
    if (NetObject->LastError != 0)
        return false;
    const uint16_t port = NetObject->HostPort();
    for (int i = 0; i < BenchClients; ++i) {
        Clients[i] = std::make_unique<TBenchClient>();
        TBenchClient &c = *Clients[i];
        c.Net.SearchPeriodMs = 20;
        c.Net.OnDataRecieve = [&c](DPID, const uint8_t *, int32_t n) {
            c.Bytes += n;
            ++c.Messages;
        };
        c.Net.StartSessionSearch("127.0.0.1", port);
        if (!PumpUntil([&] { return c.Net.SessionCount() >= 1; }))
            return false;
        c.Net.JoinSession(0, "Client" + std::to_string(i));
        if (c.Net.LastError != 0 || !c.Net.Joined)
            return false;
    }
    if (!PumpUntil([] { return NetObject->PlayerCount() == BenchClients + 1; }))
        return false;
    JoinQueueCount = 0;
    for (int i = 0; i < BenchClients; ++i) {
        NetClients[i] = tServer_Connection{};
        NetClients[i].Connected = 1;
        NetClients[i].Index = static_cast<uint8_t>(i);
        NetClients[i].FirstPlayer = static_cast<uint8_t>(i + 1);
        NetClients[i].DpId = NetObject->PlayerList[static_cast<size_t>(i) + 1].Id;
    }
    return true;
}

void HostStep(benchmark::State &state, int clients) {
    if (!Scene->Error().empty() || !SetupError.empty()) {
        state.SkipWithError(!SetupError.empty() ? SetupError.c_str() : Scene->Error().c_str());
        return;
    }
    NetGame = IsServer = 1;
    InMenu = 0;
    NetClientCount = static_cast<uint16_t>(clients);
    for (auto &c : Clients)
        c->Bytes = c->Messages = 0;
    double seconds = 0, ticks = 0;
    for (auto _ : state) {
        if (LevelOver)
            Scene->StartLevel();
        const auto t0 = std::chrono::steady_clock::now();
        NetworkTick();
        GameFrame();
        ServerSendFrames(false);
        GameTime += FrameTicks;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++ticks;
        // The clients take what arrived; the host's outgoing queue stays short as in play.
        NetObject->Flush();
        for (auto &c : Clients)
            c->Net.ReceiveNetMessages(100000);
    }
    double bytes = 0, messages = 0;
    for (auto &c : Clients) {
        bytes += c->Bytes;
        messages += c->Messages;
    }
    StepSeconds[clients > 0 ? 1 : 0] = ticks > 0 ? seconds / ticks : 0;
    state.counters["step_us"] = ticks > 0 ? 1e6 * seconds / ticks : 0;
    state.counters["players"] = PlayerCount;
    if (clients > 0 && ticks > 0) {
        state.counters["bytes_per_client_tick"] = bytes / clients / ticks;
        state.counters["messages_per_client_tick"] = messages / clients / ticks;
    }
    NetClientCount = 0;
}

void HostStepNoClients(benchmark::State &state) {
    HostStep(state, 0);
}
void HostStepSixClients(benchmark::State &state) {
    HostStep(state, BenchClients);
}
BENCHMARK(HostStepNoClients)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(HostStepSixClients)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char **argv) {
    TAiScene scene;
    Scene = &scene;
    NetGame = IsServer = 1;
    if (scene.Error().empty() && !StartSessions())
        SetupError = "the six clients could not join the host on 127.0.0.1";
    const int result = RunBenchmarks(argc, argv);
    if (StepSeconds[0] > 0 && StepSeconds[1] > 0)
        std::printf("host step with six clients against none: %.2fx (goal: at most 1.5x)\n",
                    StepSeconds[1] / StepSeconds[0]);
    for (auto &c : Clients)
        if (c)
            c->Net.LeaveSession();
    if (NetObject != nullptr)
        NetObject->CloseHost();
    for (auto &c : Clients)
        c.reset();
    FreeNetwork();
    NetGame = IsServer = 0;
    return result;
}
