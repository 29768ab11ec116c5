/*
 * Loads a TGA and checks its length against its own header before touching a pixel; on failure
 * m_Read stays false and m_Problem says why.
 */
#include "StoredPicture.h"

#include "support/TestSupport.h"

StoredPicture ReadStoredPicture(const std::string& path)
{
    StoredPicture p;
    std::string bytes = tarvo_test::ReadFileBytes(path);
    if (bytes.size() < 18) {
        p.m_Problem = "missing or shorter than a header";
        return p;
    }
    p.m_Header.assign(bytes.begin(), bytes.begin() + 18);
    // Sizes are stored low byte first: bytes 0 and 1 give 256.
    p.m_Width = p.m_Header[12] | p.m_Header[13] << 8;
    p.m_Height = p.m_Header[14] | p.m_Header[15] << 8;
    size_t pixels = static_cast<size_t>(p.m_Width) * static_cast<size_t>(p.m_Height);
    size_t start = 18 + p.m_Header[0];
    // The match must be exact, so a file with a trailing footer is refused too.
    if (bytes.size() != start + pixels * 4) {
        p.m_Problem = "length " + std::to_string(bytes.size()) + " is not that of " + std::to_string(p.m_Width) + " x " +
                      std::to_string(p.m_Height) + " 32-bit pixels";
        return p;
    }
    p.m_Rgba.resize(pixels * 4);
    // Pixels are stored blue, green, red, alpha; red and blue change places here.
    for (size_t i = 0; i < pixels; ++i) {
        const auto* s = reinterpret_cast<const uint8_t*>(bytes.data() + start + i * 4);
        p.m_Rgba[i * 4 + 0] = s[2];
        p.m_Rgba[i * 4 + 1] = s[1];
        p.m_Rgba[i * 4 + 2] = s[0];
        p.m_Rgba[i * 4 + 3] = s[3];
    }
    p.m_Read = true;
    return p;
}
