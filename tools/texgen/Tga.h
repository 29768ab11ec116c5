#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The game's picture files: uncompressed 32-bit true-colour TGA, 8 alpha bits, rows from the
// bottom up (the origin bits of the descriptor left clear), pixels stored blue, green, red,
// alpha, no identification field, colour map or footer.
std::vector<uint8_t> EncodeTga(int width, int height, const std::vector<uint8_t>& rgbaBottomUp);

// Writes the bytes to a temporary file beside the path and renames it over the path, so that
// an interrupted build never leaves half a picture. False (with a line on standard error) on
// any failed write.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
