// Containers made from the frames placed on the map.
#pragma once

// On the current floor: a container for every placed frame of a container kind.
void CreateContainers();
