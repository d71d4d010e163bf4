// Look-ups of graphics sets and frames by name.
#pragma once

#include <cstdint>
#include <string>

// The set whose name equals DataPath + Name (a file name with extension), compared without regard to
// ASCII case; sets 9..50 are searched in ascending order. -1 when none matches.
int32_t FindGraphicsSet(const std::string &Name);
// The index of the frame named Name (exact case) among indexes 0 .. FrameCount - 1 of the set, or -1.
// While the paks are in use a name ending in ".psp" (any case) is looked up with its last two
// characters replaced by "pq".
int32_t FindFrameInSet(int32_t Set, const std::string &Name);

// The stored set name of a file: DataPath + file name, ASCII capitals turned to small letters.
std::string GraphicsSetName(const std::string &fileName);
// Name with its last two characters replaced by "pq" when its extension is ".psp" (any case).
std::string PakFrameName(const std::string &Name);
