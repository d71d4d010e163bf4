#include "creatures/walk_graph.h"

// The walk graph is still to come: the cells keep the walk space their frames give them, and the map
// has only the walk points it carries.
void BuildWalkGraph() {}
void PrepareWalkGraph() {}
void CloseWalkLinks() {}
