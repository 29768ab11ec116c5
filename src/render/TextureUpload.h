#pragma once
#include <cstdint>
#include <vector>

class CImage;

// How the device should read an image's bytes.
enum EUploadLayout : int {
    kUploadRGB = 0,            // three bytes a pixel
    kUploadRGBA = 1,           // four bytes a pixel
    kUploadAlpha = 2,          // one byte a pixel, alpha
    kUploadLuminance = 3,      // one byte a pixel, grey
    kUploadLuminanceAlpha = 4, // two bytes a pixel
};

// An image's pixels in a layout the device reads as it is: the 16-bit pictures, whose bytes are
// as the file stored them, are expanded to RGBA bytes; every other format is used in place.
// Rows are tightly packed (the device must read them with an alignment of 1).
class CUploadPixels {
public:
    explicit CUploadPixels(const CImage& image);
    CUploadPixels(const CUploadPixels&) = delete;
    CUploadPixels& operator=(const CUploadPixels&) = delete;

    EUploadLayout GetLayout() const { return m_Layout; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    const uint8_t* GetData() const { return m_Converted.empty() ? m_Source : m_Converted.data(); }

private:
    EUploadLayout m_Layout = kUploadRGBA;
    int m_Width = 0;
    int m_Height = 0;
    const uint8_t* m_Source = nullptr;
    std::vector<uint8_t> m_Converted;
};
