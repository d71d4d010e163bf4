#include "data/placed_objects.h"

// The object kinds are still to come; until then a map has no objects made from its frames.
void CreateMapObjects() {}
