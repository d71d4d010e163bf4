// make_pak OUTPUT_PAK INPUT_FOLDER: packs every file of a folder (not its sub-folders) into one pak,
// in file-name order, with the names in capitals.
#include "tools/lib/pak_writer.h"

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pak OUTPUT_PAK INPUT_FOLDER\n");
        return 2;
    }
    std::string error;
    size_t count = 0;
    if (!WritePakFromFolder(argv[1], argv[2], &error, &count)) {
        std::fprintf(stderr, "make_pak: %s\n", error.c_str());
        return 1;
    }
    std::printf("make_pak: %zu files into %s\n", count, argv[1]);
    return 0;
}
