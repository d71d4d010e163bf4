// make_demo_data DIR: writes the game's demo data folder.
#include "tools/lib/demo_data.h"
#include "tools/lib/tool_usage.h"

#include <cstdio>

namespace {
constexpr ToolUsage Usage{"make_demo_data", "usage: make_demo_data DATA_DIR\n"
                                            "Writes the game's complete demo data folder into DATA_DIR.\n"};
} // namespace

int main(int argc, char **argv) {
    if (Usage.Help(argc, argv))
        return 0;
    // The last two numbers are the fewest and most arguments taken, so argv[1] exists from here
    // on. A nonzero result is the exit code and ends the run before anything is written.
    if (const int refused = Usage.PlainWords(argc, argv, 1, 1))
        return refused;
    if (!GenerateDemoData(argv[1])) {
        std::fprintf(stderr, "make_demo_data: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
