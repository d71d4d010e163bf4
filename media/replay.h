// Replay files: a network client's recording of the game its host sends, a header with the players as
// they were at the start and then every server frame as it arrived with the game steps of its tick.
// The client records only in lockstep mode, which nothing switches on: in play no replay is written.
//
// Files: "Records\NNN.Record" in the data folder (three digits, more from 1000 on), the first number
// whose file does not exist. A recording is written to a temporary file beside it and gets its name when
// it is closed: when the next recording starts, or at shut-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t RecordHeaderSize = 15168;
constexpr int RecordPlayerSlots = 7;
constexpr size_t RecordMapNameOffset = 14908;

extern std::string RecordFileName;
// The header of the last recording started.
extern std::vector<uint8_t> RecordHeader;
// Set when a recording starts.
extern uint8_t RecordingActive;

// The full path of the next free replay file.
std::string NextRecordFileName();
// Creates the next replay file and writes the header: the players, the local players and the map's file
// name without its folder. An open recording is closed first. Throws GameError when the file cannot be
// created.
void StartRecording(const std::string &MapName);
// Appends the server frame being handled (NetFrameData, NetFrameSize) with this tick's game steps.
void RecordTick();
// Closes the recording and gives it its name (nothing when none is open).
void CloseRecording();
