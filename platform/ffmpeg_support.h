// What the video reader and writer share of FFmpeg: error texts, and the byte streams of our own that
// FFmpeg reads and writes through (it never opens a file or a URL itself).
#pragma once

#include <cstdint>
#include <string>

// FFmpeg's text for an error code.
std::string AvErrorText(int code);
// The position a stream's seek callback is asked for (whence: SEEK_SET, SEEK_CUR, SEEK_END, maybe with
// AVSEEK_FORCE; AVSEEK_SIZE asks for the size), for a stream of `size` bytes now at `pos`. -1 for a
// position before the start or past the end, or another question.
int64_t AvSeekTarget(int64_t pos, int64_t size, int64_t offset, int whence);
// The size a stream's I/O buffer is made with.
constexpr int AvIoBufferSize = 32 * 1024;
