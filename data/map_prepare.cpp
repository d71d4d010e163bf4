#include "data/map_prepare.h"

#include "core/err_sites.h"
#include "world/floors.h"

// The passes (frame order, shape lists, map objects, walk graph, level set-up) are still to come;
// this keeps the contract on the current floor.
void PrepareMap(bool) {
    SetErrSite(2643);
    SelectFloor(0);
}
