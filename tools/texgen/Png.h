#pragma once
#include <cstdint>
#include <vector>

// A picture as a PNG file: 8-bit RGBA, not interlaced, rows from the top down, compressed with
// zlib. Empty when compression fails.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgbaTopDown);
