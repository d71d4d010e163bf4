// A minimal PNG encoder for looking at test captures and keeping reference pictures: 8-bit RGBA, stored
// (uncompressed) deflate blocks. The decoder reads back what the encoder writes, nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgba: width x height pixels of red, green, blue, alpha, rows from the top.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t *rgba);
bool SavePng(const std::string &path, int width, int height, const uint8_t *rgba);
// Reads a picture written by EncodePng (8-bit RGBA, stored blocks, no row filters); false for anything else.
bool DecodePng(const std::vector<uint8_t> &png, int &width, int &height, std::vector<uint8_t> &rgba);
bool LoadPng(const std::string &path, int &width, int &height, std::vector<uint8_t> &rgba);
