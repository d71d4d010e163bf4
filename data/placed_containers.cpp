#include "data/placed_containers.h"

// The container kinds are still to come; until then a map has no containers.
void CreateContainers() {}
