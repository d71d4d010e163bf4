/*
 * Pairs each pak's name with its file list and writes them in turn through `WritePak`.
 */
#include "tools/lib/demo_paks.h"

#include <cstdio>

bool WriteDemoPaks(const std::string &dataDir, const DemoPakContents &contents) {
    const struct {
        const char *name;
        const std::vector<PakFile> &files;
    } paks[] = {{"01", contents.Pak01}, {"21", contents.Pak21}, {"25", contents.Pak25}};
    for (const auto &p : paks) {
        std::string error;
        if (!WritePak(dataDir + "/" + p.name, p.files, &error)) {
            std::fprintf(stderr, "demo paks: %s\n", error.c_str());
            // Nothing is rolled back: when "21" fails, "01" is already written and "25" is not
            // tried.
            return false;
        }
    }
    return true;
}
