#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A picture file of the game folder as the tests see it: the raw header and the pixels turned
// into red, green, blue, alpha (the bottom row first, as stored).
struct StoredPicture {
    bool m_Read = false;
    std::string m_Problem;
    std::vector<uint8_t> m_Header;
    int m_Width = 0, m_Height = 0;
    std::vector<uint8_t> m_Rgba;

    const uint8_t* At(int x, int y) const { return &m_Rgba[(static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)) * 4]; }
};

// Reads a 32-bit uncompressed true-colour TGA, the only kind the generator writes.
StoredPicture ReadStoredPicture(const std::string& path);
