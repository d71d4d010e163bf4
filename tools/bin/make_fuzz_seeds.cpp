// Writes the seed inputs of the fuzz targets of every reader but the map loader's (make_map_seeds),
// one folder per target.
#include <cstdio>
#include <string>

#include "tools/lib/fuzz_seeds.h"
#include "tools/lib/tool_usage.h"

namespace {
constexpr ToolUsage Usage{
    "make_fuzz_seeds", "usage: make_fuzz_seeds FOLDER\n"
                       "Writes the seed inputs of every fuzz target but the map loader's (make_map_seeds)\n"
                       "into FOLDER, one folder per target.\n"};
} // namespace

int main(int argc, char **argv) {
    if (Usage.Help(argc, argv))
        return 0;
    if (const int refused = Usage.PlainWords(argc, argv, 1, 1))
        return refused;
    return WriteFuzzSeeds(argv[1]) ? 0 : 1;
}
