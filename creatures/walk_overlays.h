// Debug overlays of the walk space: flat-coloured points, lines and shapes over the current floor,
// drawn after the map while the debug form's check box of each asks for it.
#pragma once

void DrawWalkPoints();          // "Walks points draw"
void DrawWalkWays();            // "Walk ways draw"
void DrawNWSpaceTriangles();    // "NW Space Triangles"
void DrawNWalkRects();          // "NWalk-rects draw"
void DrawWalkRects();           // "Walk-rects draw"
void DrawNSightsPolys();        // "NSights polys"
void DrawNWalkRects2();         // "NWalk-rects 2 draw"
void DrawContainerWalkPoints(); // "Containers - WlkPnts"
void DrawNearestContainers();   // "Nearest Containers"
void DrawMT3Lines();            // "MT3 sLines"
void DrawDoorWalkPoints();      // "door walk pnts"

// Draws every overlay whose debug-form check box is set, in the order above.
void DrawWalkSpaceOverlays();
