// A minimal PNG encoder for pictures our tools and tests write: 8-bit RGBA, stored (uncompressed) deflate
// blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgba: width x height pixels of red, green, blue, alpha, rows from the top.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t *rgba);
bool SavePng(const std::string &path, int width, int height, const uint8_t *rgba);
