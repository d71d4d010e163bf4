// The demo data's sounds, synthesized: every sound the catalogue names (menu sounds, effects, beasts,
// the heroes' phrases, cries, steps and announcements) as 22050 Hz mono WAV, and the logo music as an Ogg
// Vorbis stream, in the sound archive "03".
#pragma once

#include "tools/lib/sound_writers.h"

#include <string>
#include <vector>

// Every entry of the sound archive, in archive order.
std::vector<SoundPakEntry> DemoSoundEntries();
// Writes the sound archive "03" into `dataDir` (a Linux path); false on a failure.
bool WriteDemoSounds(const std::string &dataDir);
