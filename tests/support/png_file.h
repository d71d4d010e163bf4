// Test captures and reference pictures as PNG files: the tools' encoder, and a decoder that reads back
// what the encoder writes (8-bit RGBA, any row filters), nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/png_writer.h"

// Reads an 8-bit RGBA picture, not interlaced, as EncodePng writes them; false for anything else.
bool DecodePng(const std::vector<uint8_t> &png, int &width, int &height, std::vector<uint8_t> &rgba);
bool LoadPng(const std::string &path, int &width, int &height, std::vector<uint8_t> &rgba);
