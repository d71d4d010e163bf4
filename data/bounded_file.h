// Reading a file the player or another program may have written, up to a limit: the files the game
// keeps small (saved heroes, play lists) are read no further than the largest the game writes, however
// large the file on disk has become, so a damaged or hostile file costs neither time nor memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TBoundedRead {
    Read,     // the whole file is in `Out`
    Cut,      // the file holds more than the limit: `Out` holds its first Limit bytes
    Missing,  // no regular file at the path
    Failed,   // the file could not be read
};

// Reads at most Limit bytes of the regular file at Path (a Linux path) into Out. Only a regular file is
// opened, and without waiting, so a pipe or a device put in its place cannot hold the game up.
TBoundedRead ReadBoundedFile(const std::string &Path, size_t Limit, std::vector<uint8_t> &Out);
