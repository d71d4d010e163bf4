// A small PNG encoder for pictures our tools and tests write: 8-bit RGBA, each row filtered by the
// filter that suits it, deflated as tightly as zlib can.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgba: width x height pixels of red, green, blue, alpha, rows from the top. Empty when out of memory.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t *rgba);
bool SavePng(const std::string &path, int width, int height, const uint8_t *rgba);
// The PNG filters' predictor from the left, upper and upper-left bytes.
int PaethPredictor(int a, int b, int c);
