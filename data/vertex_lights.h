// The lighting preparation of world-1 (cave) maps: each light-grid vertex's list of the static lights
// that reach the floor around it, and each placed frame's mesh with the ground height built in.
#pragma once

#include <cstdint>

// A vertex collects at most this many distinct lights; more are ignored with a report.
constexpr int32_t MaxVertexLights = 101;

// Rebuilds the light list of every light-grid vertex of the current floor from the layer-2 frames of
// its four cells; a vertex with a cell outside the map or without a layer-2 frame takes no light.
void BuildVertexLightLists();
// Gives every placed frame of the current floor its sub-quad mesh raised by the ground height.
void BuildMeshVerts();
