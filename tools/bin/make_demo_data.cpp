// make_demo_data DIR: writes the game's demo data folder.
#include "tools/lib/demo_data.h"

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_data DATA_DIR\n");
        return 2;
    }
    if (!GenerateDemoData(argv[1])) {
        std::fprintf(stderr, "make_demo_data: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
