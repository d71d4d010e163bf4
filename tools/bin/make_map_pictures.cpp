// Writes a top view (PNG) of every level map of a data folder: make_map_pictures DATA_DIR OUT_DIR.
#include <cstdio>
#include <string>

#include "tools/lib/map_pictures.h"
#include "tools/lib/tool_usage.h"

namespace {
constexpr ToolUsage Usage{
    "make_map_pictures",
    "usage: make_map_pictures DATA_DIR OUT_DIR\n"
    "Writes a top view (PNG) of every level map of the data folder DATA_DIR into OUT_DIR.\n"};
} // namespace

int main(int argc, char **argv) {
    if (Usage.Help(argc, argv))
        return 0;
    if (const int refused = Usage.PlainWords(argc, argv, 2, 2))
        return refused;
    std::string error;
    if (!WriteLevelMapTopViews(argv[1], argv[2], error)) {
        std::fprintf(stderr, "make_map_pictures: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
