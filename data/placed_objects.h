// Map objects made from the frames placed on the map: doors, traps, zones, switches, the exit gate and
// the other objects that frames stand for.
#pragma once

// On the current floor, after its containers: creates or completes the object each placed frame
// stands for and links the frame to it (IsMapObject, ObjectLink). A table that is full stops taking
// objects of its kind for the rest of the map, with one report; their frames become plain frames.
void CreateMapObjects();
