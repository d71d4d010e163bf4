// Seed inputs for the fuzz targets of the game's readers, written with the data tools' own writers,
// and the fixed graphics the atlas-layout target places its frames from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The graphics file whose frames the atlas-layout seeds name, and that the atlas target loads first.
constexpr const char *FuzzAtlasSetFile = "Fuzz.fc3";
// The frame names of that file, in order.
std::vector<std::string> FuzzAtlasFrameNames();
// The ".fc3" image of that file.
std::vector<uint8_t> FuzzAtlasFrameSet();

// Writes one folder of seeds per reader into `dir` (a Linux path), named after the fuzz target
// without its "fuzz_" prefix: read_pak, read_save, load_fc3, load_fcz, load_fcs, load_pal, load_atlas,
// load_settings, parse_input_script, read_sound_pak, sound_image, web_answers, server_handle_message,
// unpack_net_bundle, client_frame, read_video. False (with a message on stderr) when a file cannot be
// written.
bool WriteFuzzSeeds(const std::string &dir);

// The folder beside a target's seeds that holds the data folder its level loads from.
constexpr const char *FuzzLevelFolder = "client_frame_level";
// Writes the demo data's graphics and maps (no walk lists, sounds or music) into `dataDir`.
bool WriteFuzzLevelData(const std::string &dataDir);
