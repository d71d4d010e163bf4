// The walk-point graph over a map's walk space.
#pragma once

// For the current floor: completes the cells' walk space and places the floor's walk points.
void BuildWalkGraph();
// Once after every floor is built: drops points outside the walk space and links the points.
void PrepareWalkGraph();
// De-activates every walk-point link whose straight walk is blocked now.
void CloseWalkLinks();
