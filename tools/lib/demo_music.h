// The demo data's music, composed and synthesized here: fourteen tracks of 20 to 32 seconds in the styles
// of their worlds (the dark Prisons, the echoing Caves, the Forest, the Rocks) and the menu's, as 44.1 kHz
// stereo Ogg Vorbis streams in the music archive "02", and the music of the logo screens.
#pragma once

#include "tools/lib/sound_writers.h"

#include <string>
#include <vector>

// The archive's track names, in entry order.
const std::vector<std::string> &DemoMusicNames();
// Every entry of the music archive, in order.
std::vector<SoundPakEntry> DemoMusicEntries();
// The logo screens' music: a streamed Ogg entry "Logos" of the sound archive.
SoundPakEntry DemoLogosEntry();
// Writes the music archive "02" into `dataDir` (a Linux path); false on a failure.
bool WriteDemoMusic(const std::string &dataDir);
