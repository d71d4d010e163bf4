// The forest trees are not built yet: there is nothing to prepare.
#include "world/trees.h"

void BuildTrees() {}
