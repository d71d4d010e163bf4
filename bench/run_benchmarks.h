// A benchmark program's main block once its scene is set up: the command line read, then every
// benchmark registered run (or those the command line picks).
#pragma once

#include <benchmark/benchmark.h>

inline int RunBenchmarks(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
