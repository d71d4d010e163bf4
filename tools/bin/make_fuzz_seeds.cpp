// Writes the seed inputs of the fuzz targets of every reader but the map loader's (make_map_seeds),
// one folder per target.
#include <cstdio>
#include <string>

#include "tools/lib/fuzz_seeds.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    return WriteFuzzSeeds(argv[1]) ? 0 : 1;
}
