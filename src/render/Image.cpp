/*
 * Answers questions about pixel formats from one table and builds images whose buffer is known to
 * match their size. Create is the only way in, since the constructor is private, so code holding a
 * CImage can index its pixels by width, height and format without checking again.
 */
#include "render/Image.h"

#include "core/Log.h"

namespace {

struct PixelFormatInfo {
    int m_BytesPerPixel;
    int m_AlphaBits;
};

// Indexed by EPixelFormat.
constexpr PixelFormatInfo kPixelFormats[] = {
    {2, 4}, // PF_ARGB4444
    {3, 0}, // PF_RGB888
    {2, 1}, // PF_ARGB1555
    {4, 8}, // PF_RGBA8888
    {1, 0}, // PF_L8
    {1, 8}, // PF_A8
    {2, 8}, // PF_LA88
};
constexpr int kPixelFormatCount = static_cast<int>(sizeof(kPixelFormats) / sizeof(kPixelFormats[0]));

// Guards every table lookup here. A new format needs its row at the position of its enum value.
bool IsKnownFormat(int32_t format) { return format >= 0 && format < kPixelFormatCount; }

} // namespace

int GetBytesPerPixel(int32_t format) { return IsKnownFormat(format) ? kPixelFormats[format].m_BytesPerPixel : 0; }

int GetAlphaBits(int32_t format) { return IsKnownFormat(format) ? kPixelFormats[format].m_AlphaBits : 0; }

int32_t GetCaptureFormat(int components)
{
    switch (components) {
    case 1:
        return PF_L8;
    case 3:
        return PF_RGB888;
    case 4:
        return PF_RGBA8888;
    default:
        return -1;
    }
}

CImage::CImage(int32_t format, int width, int height, std::vector<uint8_t> pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_Pixels(std::move(pixels))
{
}

CSmartPtr<CImage> CImage::Create(int32_t format, int width, int height, std::vector<uint8_t> pixels)
{
    if (!IsKnownFormat(format) || width <= 0 || height <= 0) {
        LogError(L"image of format %d and size %d x %d refused", format, width, height);
        return CSmartPtr<CImage>();
    }
    // Multiplied in 64 bits because the product can outgrow an int: 40000 x 40000 pixels of 4
    // bytes are 6.4 billion bytes.
    const uint64_t expected =
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * static_cast<uint64_t>(GetBytesPerPixel(format));
    if (pixels.size() != expected) {
        LogError(L"image of %d x %d pixels refused: %llu bytes instead of %llu", width, height,
                 static_cast<unsigned long long>(pixels.size()), static_cast<unsigned long long>(expected));
        return CSmartPtr<CImage>();
    }
    // The buffer is moved, not copied, so the caller's large vector is handed over.
    return CSmartPtr<CImage>(new CImage(format, width, height, std::move(pixels)));
}
