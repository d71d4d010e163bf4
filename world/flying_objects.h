// The flying objects of the rock world's launchers.
#pragma once

// At level set-up of a rock map: the flight lane of every launcher emitter.
void InitFlyingObjectLanes();
