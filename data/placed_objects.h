// Map objects made from the frames placed on the map: doors, traps, zones, switches, the exit gate and
// the other objects that frames stand for.
#pragma once

// On the current floor, after its containers.
void CreateMapObjects();
