// A benchmark program's main block once its scene is set up: the command line read, then every
// benchmark registered run (or those the command line picks). -h is --help, as for the tools; an option
// it does not know is refused with status 2.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>

inline int RunBenchmarks(int argc, char **argv) {
    static char help[] = "--help";
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-h") == 0)
            argv[i] = help;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
