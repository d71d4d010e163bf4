// Reading a settings file: a file of many keys must cost about what reading it costs.
#include <benchmark/benchmark.h>

#include "bench/run_benchmarks.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/settings.h"
#include "platform/files.h"

namespace {
void SettingsLoadManyKeys(benchmark::State &state) {
    // The process id in the name keeps two runs at once from writing over each other's file.
    const std::string path = "/tmp/duskvorth-bench-" + std::to_string(getpid()) + ".ini";
    std::string text = "[Game initialization]\r\n";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "Key_" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    WriteFileAtomic(path, text.data(), text.size());
    // LoadGameIni takes no argument; the path is handed over through this global.
    GameIniPath = path;
    for (auto _ : state)
        LoadGameIni();
    DeleteFile(path);
    // Counts keys, not loads: 10 rounds of 1000 keys make 10000 items, so a load time that grows
    // in step with the keys gives both sizes about the same rate.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SettingsLoadManyKeys)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
