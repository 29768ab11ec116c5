#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/RefCount.h"

// Pixel formats of a decoded picture. The 16-bit formats keep the bytes as the file stored
// them; the 24- and 32-bit ones are red, green, blue (, alpha) unless the stored order was kept.
enum EPixelFormat : int32_t {
    PF_ARGB4444 = 0,
    PF_RGB888 = 1,
    PF_ARGB1555 = 2,
    PF_RGBA8888 = 3,
    PF_L8 = 4,
    PF_A8 = 5,
    PF_LA88 = 6,
};

// 0 for a code outside the table.
int GetBytesPerPixel(int32_t format);
int GetAlphaBits(int32_t format);
// The format of a captured frame of 1 (grey), 3 (RGB) or 4 (RGBA) components; -1 otherwise.
int32_t GetCaptureFormat(int components);

// A picture in memory: width x height pixels, rows bottom row first (the file's and the GL's
// origin), tightly packed. Always held through CSmartPtr<CImage>.
class CImage : public CRefCountBase {
public:
    // Null (with a log line) when the format is unknown, a side is not positive or the buffer
    // does not hold exactly width x height pixels.
    static CSmartPtr<CImage> Create(int32_t format, int width, int height, std::vector<uint8_t> pixels);

    int32_t GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    const uint8_t* GetPixels() const { return m_Pixels.data(); }
    uint8_t* GetPixels() { return m_Pixels.data(); }
    size_t GetByteSize() const { return m_Pixels.size(); }

private:
    CImage(int32_t format, int width, int height, std::vector<uint8_t> pixels);

    int32_t m_Format;
    int m_Width;
    int m_Height;
    std::vector<uint8_t> m_Pixels;
};
