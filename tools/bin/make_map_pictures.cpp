// Writes a top view (PNG) of every level map of a data folder: make_map_pictures DATA_DIR OUT_DIR.
#include <cstdio>

#include "platform/files.h"
#include "tools/lib/map_pictures.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    if (!MakeDirs(argv[2]) || !WriteLevelMapTopViews(argv[1], argv[2])) {
        std::fprintf(stderr, "make_map_pictures: could not write every map's picture\n");
        return 1;
    }
    return 0;
}
