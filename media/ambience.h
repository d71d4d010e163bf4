// The ambience: the sounds nobody triggers by an event, started, moved, re-leveled and stopped once a
// frame from the state of the map: the exit gate's hum, the hums of laid magnets, the bats' wings in the
// Caves, the river, the trees and the ghosts' voices in the Forest, the fireballs of the Rocks, and each
// local player's heartbeat at low mana.
#pragma once

#include <cstdint>

// The handles this code owns besides those of the magnets, bats, ghosts and flying objects.
extern int32_t GateLoopSound;
extern int32_t RiverLoopSound;
extern int32_t TreesLoopSound;
extern int32_t HeartbeatSound1; // local player 1
extern int32_t HeartbeatSound2; // local player 2 (split screen)

// The heartbeat beats at this mana and below.
constexpr float HeartbeatMana = 20.0f;

// Once a full sound frame while a level runs.
void UpdateAmbience();
void UpdateMagnetHums();
void UpdateBatSounds();
void UpdateGhostVoices();
void UpdateRiverSound();
void UpdateTreesSound();
void UpdateFireballSounds();
// The volume (0..100) of a loop heard from its nearest point `Best` map units away: full up to 50, none
// from 300.
int32_t NearnessVolume(float Best);
// Network client, before the beast list is rebuilt: the wings (voices) of the bats (ghosts) of the
// previous list stop; a beast that lives on has already taken its handle over.
void StopPrevBatSounds();
void StopPrevGhostVoices();
