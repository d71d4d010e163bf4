// make_pak OUTPUT_PAK INPUT_FOLDER: packs every file of a folder (not its sub-folders) into one pak,
// in file-name order, with the names in capitals.
#include "tools/lib/pak_writer.h"
#include "tools/lib/tool_usage.h"

#include <cstdio>

namespace {
constexpr ToolUsage Usage{
    "make_pak", "usage: make_pak OUTPUT_PAK INPUT_FOLDER\n"
                "Packs every file of INPUT_FOLDER (not its sub-folders) into the pak OUTPUT_PAK.\n"};
} // namespace

int main(int argc, char **argv) {
    if (Usage.Help(argc, argv))
        return 0;
    if (const int refused = Usage.PlainWords(argc, argv, 2, 2))
        return refused;
    std::string error;
    size_t count = 0;
    if (!WritePakFromFolder(argv[1], argv[2], &error, &count)) {
        std::fprintf(stderr, "make_pak: %s\n", error.c_str());
        return 1;
    }
    std::printf("make_pak: %zu files into %s\n", count, argv[1]);
    return 0;
}
