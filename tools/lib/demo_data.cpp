#include "tools/lib/demo_data.h"

#include "platform/files.h"

bool GenerateDemoData(const std::string &dataDir) {
    if (!MakeDirs(dataDir))
        return false;
    return MakeDir(dataDir + "/MapLists");
}
